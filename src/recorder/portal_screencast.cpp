#include "recorder/portal_screencast.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <fmt/format.h>

namespace korvel::recorder {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
// The user may take a while in the portal's dialog; past this the request is
// given up rather than left hanging the recording's start.
constexpr auto kDialogLimit = std::chrono::minutes(3);

std::string gerrorText(GError* e) {
  std::string t = e ? e->message : "error desconocido";
  if (e) g_error_free(e);
  return t;
}

// Owns one GVariant reference.
struct VariantRef {
  GVariant* v = nullptr;
  VariantRef() = default;
  explicit VariantRef(GVariant* p) : v(p) {}
  VariantRef(VariantRef&& o) noexcept : v(o.v) { o.v = nullptr; }
  VariantRef& operator=(VariantRef&& o) noexcept {
    std::swap(v, o.v);
    return *this;
  }
  ~VariantRef() {
    if (v) g_variant_unref(v);
  }
};

uint32_t lookupUint(GVariant* dict, const char* key) {
  guint32 out = 0;
  if (dict) (void)g_variant_lookup(dict, key, "u", &out);
  return out;
}

}  // namespace

SelectSourcesOptions selectSourcesOptions(const ScreenCastOffer& offer, const ScreenCastChoice& choice) {
  SelectSourcesOptions o;
  o.types = offer.source_types & (kCastMonitor | kCastWindow);
  if (o.types == 0) o.types = kCastMonitor;
  const uint32_t wanted = choice.hide_mouse ? kCursorHidden : kCursorEmbedded;
  if (offer.cursor_modes & wanted) o.cursor_mode = wanted;
  if (offer.version >= 4) {
    o.persist_mode = kPersistUntilRevoked;
    o.restore_token = choice.restore_token;
  }
  return o;
}

std::string portalRequestPath(const std::string& uniqueName, const std::string& token) {
  std::string sender = uniqueName.empty() || uniqueName[0] != ':' ? uniqueName : uniqueName.substr(1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

base::Error portalResponseError(const char* step, uint32_t code) {
  if (code == 0) return {};
  if (code == 1)
    return base::Error("se canceló la elección de la pantalla o ventana que grabar", base::ErrorKind::Canceled);
  return base::Error(fmt::format("el portal de captura de pantalla falló al {} (respuesta {})", step, code));
}

struct PortalScreenCast::Impl {
  GMainContext* loop = nullptr;  // where this object's signals are delivered
  GDBusConnection* conn = nullptr;
  std::string uniqueName;
  std::string session;
  ScreenCastStream stream;
  std::string restoreToken;
  int requests = 0;

  ~Impl() {
    if (conn && !session.empty()) {
      GVariant* r =
          g_dbus_connection_call_sync(conn, kPortalName, session.c_str(), "org.freedesktop.portal.Session", "Close",
                                      nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (r) g_variant_unref(r);
    }
    if (conn) {
      (void)g_dbus_connection_close_sync(conn, nullptr, nullptr);
      g_object_unref(conn);
    }
    if (loop) g_main_context_unref(loop);
  }

  base::Error connect() {
    loop = g_main_context_new();
    GError* err = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!address) return base::Error("no hay bus de sesión para pedir la captura de pantalla: " + gerrorText(err));
    // A connection of our own: its signals reach only this object's context,
    // never the window's main loop.
    g_main_context_push_thread_default(loop);
    conn = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    g_main_context_pop_thread_default(loop);
    g_free(address);
    if (!conn) return base::Error("no se pudo conectar con el bus de sesión: " + gerrorText(err));
    g_dbus_connection_set_exit_on_close(conn, FALSE);
    uniqueName = g_dbus_connection_get_unique_name(conn);
    return {};
  }

  base::Result<ScreenCastOffer> offer() {
    GError* err = nullptr;
    VariantRef all(g_dbus_connection_call_sync(conn, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties",
                                               "GetAll", g_variant_new("(s)", kScreenCast), G_VARIANT_TYPE("(a{sv})"),
                                               G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &err));
    if (!all.v) {
      return base::Error("el portal de captura de pantalla (xdg-desktop-portal) no está disponible: " +
                         gerrorText(err));
    }
    VariantRef props(g_variant_get_child_value(all.v, 0));
    ScreenCastOffer o{lookupUint(props.v, "version"), lookupUint(props.v, "AvailableSourceTypes"),
                      lookupUint(props.v, "AvailableCursorModes")};
    if (o.version == 0) return base::Error("el portal de escritorio no ofrece la captura de pantalla");
    return o;
  }

  // Calls a portal method that answers through a Request object and waits for
  // its Response signal. `build` adds the method's arguments before the
  // options; the handle token is added here.
  base::Result<VariantRef> request(const base::Context& ctx, const char* method, const char* step,
                                   const std::function<void(GVariantBuilder*)>& args,
                                   const std::function<void(GVariantBuilder*)>& options) {
    const std::string token = fmt::format("korvel{}_{}", static_cast<long>(getpid()), ++requests);
    const std::string path = portalRequestPath(uniqueName, token);

    struct Waiter {
      bool done = false;
      guint32 code = 2;
      GVariant* results = nullptr;
    } waiter;
    auto onResponse =
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
          auto* w = static_cast<Waiter*>(data);
          if (w->done) return;
          g_variant_get(params, "(u@a{sv})", &w->code, &w->results);
          w->done = true;
        };

    g_main_context_push_thread_default(loop);
    // Subscribed before the call, so an answer given at once is not missed.
    guint sub =
        g_dbus_connection_signal_subscribe(conn, nullptr, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiter, nullptr);

    GVariantBuilder call;
    g_variant_builder_init(&call, G_VARIANT_TYPE_TUPLE);
    if (args) args(&call);
    GVariantBuilder opts;
    g_variant_builder_init(&opts, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&opts, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    if (options) options(&opts);
    g_variant_builder_add_value(&call, g_variant_builder_end(&opts));

    GError* err = nullptr;
    VariantRef handle(g_dbus_connection_call_sync(conn, kPortalName, kPortalPath, kScreenCast, method,
                                                  g_variant_builder_end(&call), G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &err));
    base::Error failure;
    if (!handle.v) {
      failure = base::Error(fmt::format("el portal de captura de pantalla no pudo {}: {}", step, gerrorText(err)));
    } else {
      const gchar* answered = nullptr;
      g_variant_get(handle.v, "(&o)", &answered);
      if (path != answered) {
        // A portal older than the predictable request path: listen there.
        g_dbus_connection_signal_unsubscribe(conn, sub);
        sub = g_dbus_connection_signal_subscribe(conn, nullptr, "org.freedesktop.portal.Request", "Response", answered,
                                                 nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiter, nullptr);
      }
      const std::string requestPath = answered;
      const auto giveUp = std::chrono::steady_clock::now() + kDialogLimit;
      // The context's end wakes the wait at once.
      const uint64_t hook = ctx.OnCancel([this] { g_main_context_wakeup(loop); });
      while (!waiter.done && !ctx.Done() && std::chrono::steady_clock::now() < giveUp) {
        GSource* tick = g_timeout_source_new(200);
        g_source_set_callback(
            tick, +[](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(tick, loop);
        g_main_context_iteration(loop, TRUE);
        g_source_destroy(tick);
        g_source_unref(tick);
      }
      ctx.RemoveOnCancel(hook);
      if (!waiter.done) {
        GVariant* r =
            g_dbus_connection_call_sync(conn, kPortalName, requestPath.c_str(), "org.freedesktop.portal.Request",
                                        "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
        if (r) g_variant_unref(r);
        failure = ctx.Done() ? ctx.Err()
                             : base::Error(fmt::format("el portal de captura de pantalla no respondió al {}", step));
      }
    }
    g_dbus_connection_signal_unsubscribe(conn, sub);
    // Drop what is still queued for this request (its callback holds &waiter).
    while (g_main_context_iteration(loop, FALSE)) {}
    g_main_context_pop_thread_default(loop);

    VariantRef results(waiter.results);
    if (failure) return failure;
    if (auto e = portalResponseError(step, waiter.code)) return e;
    return results;
  }

  base::Error start(const base::Context& ctx, const ScreenCastChoice& choice) {
    TRY(auto what, offer());
    const std::string sessionToken = fmt::format("korvel{}", static_cast<long>(getpid()));
    TRY(auto created, request(ctx, "CreateSession", "abrir la sesión", nullptr, [&](GVariantBuilder* o) {
          g_variant_builder_add(o, "{sv}", "session_handle_token", g_variant_new_string(sessionToken.c_str()));
        }));
    const gchar* handle = nullptr;
    if (!g_variant_lookup(created.v, "session_handle", "&s", &handle) || !handle) {
      return base::Error("el portal de captura de pantalla no abrió ninguna sesión");
    }
    session = handle;

    const SelectSourcesOptions sel = selectSourcesOptions(what, choice);
    auto sessionArg = [this](GVariantBuilder* b) { g_variant_builder_add(b, "o", session.c_str()); };
    TRY(auto selected, request(ctx, "SelectSources", "elegir la pantalla", sessionArg, [&](GVariantBuilder* o) {
          g_variant_builder_add(o, "{sv}", "types", g_variant_new_uint32(sel.types));
          g_variant_builder_add(o, "{sv}", "multiple", g_variant_new_boolean(FALSE));
          if (sel.cursor_mode) g_variant_builder_add(o, "{sv}", "cursor_mode", g_variant_new_uint32(sel.cursor_mode));
          if (sel.persist_mode) {
            g_variant_builder_add(o, "{sv}", "persist_mode", g_variant_new_uint32(sel.persist_mode));
          }
          if (!sel.restore_token.empty()) {
            g_variant_builder_add(o, "{sv}", "restore_token", g_variant_new_string(sel.restore_token.c_str()));
          }
        }));
    (void)selected;

    TRY(auto started, request(
                          ctx, "Start", "empezar la captura",
                          [this](GVariantBuilder* b) {
                            g_variant_builder_add(b, "o", session.c_str());
                            g_variant_builder_add(b, "s", "");  // no parent window to place the dialog over
                          },
                          nullptr));
    GVariant* streams = g_variant_lookup_value(started.v, "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (!streams || g_variant_n_children(streams) == 0) {
      if (streams) g_variant_unref(streams);
      return base::Error("el portal de captura de pantalla no dio ninguna imagen que grabar");
    }
    GVariant* props = nullptr;
    g_variant_get_child(streams, 0, "(u@a{sv})", &stream.node, &props);
    gint32 w = 0, h = 0;
    if (props && g_variant_lookup(props, "size", "(ii)", &w, &h)) {
      stream.width = w;
      stream.height = h;
    }
    if (props) g_variant_unref(props);
    g_variant_unref(streams);
    const gchar* tok = nullptr;
    if (g_variant_lookup(started.v, "restore_token", "&s", &tok) && tok) restoreToken = tok;
    return {};
  }
};

PortalScreenCast::PortalScreenCast(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PortalScreenCast::~PortalScreenCast() = default;

base::Result<std::unique_ptr<PortalScreenCast>> PortalScreenCast::Open(const base::Context& ctx,
                                                                       const ScreenCastChoice& choice) {
  auto impl = std::make_unique<Impl>();
  RETURN_IF_ERROR(impl->connect());
  RETURN_IF_ERROR(impl->start(ctx, choice));
  return std::unique_ptr<PortalScreenCast>(new PortalScreenCast(std::move(impl)));
}

const ScreenCastStream& PortalScreenCast::stream() const { return impl_->stream; }
const std::string& PortalScreenCast::restoreToken() const { return impl_->restoreToken; }

base::Result<int> PortalScreenCast::OpenPipeWireRemote() {
  GUnixFDList* fds = nullptr;
  GError* err = nullptr;
  VariantRef answer(g_dbus_connection_call_with_unix_fd_list_sync(
      impl_->conn, kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
      g_variant_new("(o@a{sv})", impl_->session.c_str(), g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &fds, nullptr, &err));
  if (!answer.v) return base::Error("el portal no abrió la conexión con PipeWire: " + gerrorText(err));
  gint32 index = -1;
  g_variant_get(answer.v, "(h)", &index);
  int fd = fds ? g_unix_fd_list_get(fds, index, &err) : -1;  // a duplicate that we own
  if (fds) g_object_unref(fds);
  if (fd < 0) return base::Error("el portal no entregó la conexión con PipeWire: " + gerrorText(err));
  return fd;
}

}  // namespace korvel::recorder
