/*
 * Opens a portal screen cast and keeps it alive for as long as its owner holds the object. Open
 * connects the bus, then runs CreateSession, SelectSources and Start in that order, each building
 * on the session handle from the first. What the portal offers is read beforehand and decides
 * which options are sent. The stream and restore token are stored once Start has answered, and
 * descriptors to PipeWire can then be taken from the same session.
 */
#include "recorder/portal_screencast.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <functional>

#include <fmt/format.h>

#include "recorder/portal_bus.h"
#include "recorder/texts.h"

namespace korvel::recorder {
namespace {

constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr PortalTexts kCastTexts{kCastPortal, kCastCanceled};

}  // namespace

// With version 5, source types 3, cursor modes 3 and the mouse shown, this gives types 3, cursor
// mode 2 and persist mode 2. Version 3 would leave persistence at 0 and drop the token.
SelectSourcesOptions selectSourcesOptions(const ScreenCastOffer& offer, const ScreenCastChoice& choice) {
  SelectSourcesOptions o;
  o.types = offer.source_types & (kCastMonitor | kCastWindow);
  // An offer with neither known type still needs something to ask for: types 4 masked with 3 gives
  // 0, so monitor (1) is requested.
  if (o.types == 0) o.types = kCastMonitor;
  const uint32_t wanted = choice.hide_mouse ? kCursorHidden : kCursorEmbedded;
  if (offer.cursor_modes & wanted) o.cursor_mode = wanted;
  if (offer.version >= 4) {
    o.persist_mode = kPersistUntilRevoked;
    o.restore_token = choice.restore_token;
  }
  return o;
}

base::Error PortalResponseError(const char* step, uint32_t code) { return PortalResponseError(kCastTexts, step, code); }

// The state of one cast. `start` fills it step by step, so a failed start leaves only the later
// fields at their defaults.
struct PortalScreenCast::Impl {
  PortalBus bus;
  std::string session;
  ScreenCastStream stream;
  std::string restoreToken;

  // Runs before the members are destroyed, so the bus is still connected here. An empty session,
  // from a start that failed early, is skipped.
  ~Impl() { bus.CloseSession(session); }

  base::Result<ScreenCastOffer> offer() {
    auto props = bus.Properties(kScreenCast);
    if (!props.ok()) {
      return base::Error(kCastPortalMissing + props.error().text());
    }
    ScreenCastOffer o{PortalUint(props->v, "version"), PortalUint(props->v, "AvailableSourceTypes"),
                      PortalUint(props->v, "AvailableCursorModes")};
    // Properties without a usable version count as no screen cast at all.
    if (o.version == 0) return base::Error(kCastNotOffered);
    return o;
  }

  base::Result<VariantRef> request(const base::Context& ctx, const char* method, const char* step,
                                   const std::function<void(GVariantBuilder*)>& args,
                                   const std::function<void(GVariantBuilder*)>& options) {
    return bus.Request(ctx, kScreenCast, kCastTexts, method, step, args, options);
  }

  // Each TRY returns at the first failure. Whatever was opened by then is released when the Impl
  // is destroyed.
  base::Error start(const base::Context& ctx, const ScreenCastChoice& choice) {
    TRY(auto what, offer());
    const std::string sessionToken = fmt::format("korvel{}", static_cast<long>(getpid()));
    TRY(auto created, request(ctx, "CreateSession", kPortalStepSession, nullptr, [&](GVariantBuilder* o) {
          g_variant_builder_add(o, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
        }));
    // Stored in the member at once, so a cancel or failure in the later steps still gets the
    // session closed.
    session = PortalSessionHandle(created.v);
    if (session.empty()) return base::Error(kCastNoSession);

    const SelectSourcesOptions sel = selectSourcesOptions(what, choice);
    // The session is passed as an object path and comes before the options, which Request appends
    // itself.
    auto sessionArg = [this](GVariantBuilder* b) { g_variant_builder_add(b, "o", session.c_str()); };
    TRY([[maybe_unused]] auto selected,
        request(ctx, "SelectSources", kCastStepSelect, sessionArg, [&](GVariantBuilder* o) {
          g_variant_builder_add(o, "{sv}", "types", g_variant_new_uint32(sel.types));
          // One source at most, which is why only the first stream of the answer is read below.
          g_variant_builder_add(o, "{sv}", "multiple", g_variant_new_boolean(FALSE));
          // A zero means the portal did not offer the mode, so the option is left out instead of
          // being sent as 0.
          if (sel.cursor_mode) g_variant_builder_add(o, "{sv}", "cursor_mode", g_variant_new_uint32(sel.cursor_mode));
          if (sel.persist_mode) {
            g_variant_builder_add(o, "{sv}", "persist_mode", g_variant_new_uint32(sel.persist_mode));
          }
          if (!sel.restore_token.empty()) {
            g_variant_builder_add(o, "{sv}", "restore_token", g_variant_new_string(sel.restore_token.c_str()));
          }
        }));

    TRY(auto started, request(
                          ctx, "Start", kCastStepStart,
                          [this](GVariantBuilder* b) {
                            g_variant_builder_add(b, "o", session.c_str());
                            g_variant_builder_add(b, "s", "");  // no parent window to place the dialog over
                          },
                          nullptr));
    // The lookup gives null for a missing key or another type, and both end as an answer without a
    // stream.
    GVariant* streams = g_variant_lookup_value(started.v, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (!streams || g_variant_n_children(streams) == 0) {
      if (streams) g_variant_unref(streams);
      return base::Error(kCastNoStream);
    }
    GVariant* props = nullptr;
    // The node is copied out, while the properties come as a new reference that is released
    // separately below.
    g_variant_get_child(streams, 0, "(u@a{sv})", &stream.node, &props);
    gint32 w = 0, h = 0;
    // The size is optional; without it the width and height stay 0.
    if (props && g_variant_lookup(props, "size", "(ii)", &w, &h)) {
      stream.width = w;
      stream.height = h;
    }
    if (props) g_variant_unref(props);
    g_variant_unref(streams);
    const gchar* tok = nullptr;
    // `tok` points into the answer, so it is copied before `started` goes away.
    if (g_variant_lookup(started.v, "restore_token", "&s", &tok) && tok) restoreToken = tok;
    return {};
  }
};

PortalScreenCast::PortalScreenCast(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting the Impl needs its full type, which the header does not have.
PortalScreenCast::~PortalScreenCast() = default;

// On failure the Impl goes with the return, closing any session and the connection, so a caller
// never holds a half-open cast.
base::Result<std::unique_ptr<PortalScreenCast>> PortalScreenCast::Open(const base::Context& ctx,
                                                                       const ScreenCastChoice& choice) {
  auto impl = std::make_unique<Impl>();
  RETURN_IF_ERROR(impl->bus.Connect(kCastAskFor));
  RETURN_IF_ERROR(impl->start(ctx, choice));
  return std::unique_ptr<PortalScreenCast>(new PortalScreenCast(std::move(impl)));
}

// This reference and the one below point into the Impl and are valid only while the cast object
// lives.
const ScreenCastStream& PortalScreenCast::stream() const { return impl_->stream; }
const std::string& PortalScreenCast::restoreToken() const { return impl_->restoreToken; }

// The session must still be open. The descriptor travels beside the message in a list, and the
// reply itself holds only an index into that list. Each call asks the portal again.
base::Result<int> PortalScreenCast::OpenPipeWireRemote() {
  GUnixFDList* fds = nullptr;
  GError* err = nullptr;
  VariantRef answer(g_dbus_connection_call_with_unix_fd_list_sync(
      impl_->bus.connection(), kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
      g_variant_new("(o@a{sv})", impl_->session.c_str(), g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &fds, nullptr, &err));
  if (!answer.v) return base::Error(kCastNoRemote + GerrorText(err));
  gint32 index = -1;
  g_variant_get(answer.v, "(h)", &index);
  int fd = fds ? g_unix_fd_list_get(fds, index, &err) : -1;  // a duplicate that we own
  // Closes the list's own descriptors; the duplicate taken above stays open.
  if (fds) g_object_unref(fds);
  // Covers a reply without a list too: `err` is then null and the text falls back to the generic
  // one.
  if (fd < 0) return base::Error(kCastNoRemoteFd + GerrorText(err));
  return fd;
}

}  // namespace korvel::recorder
