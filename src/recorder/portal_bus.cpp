/*
 * Reaches the desktop portal over a private bus connection and turns its answer-by-signal calls
 * into blocking ones. Connect comes first: it makes the main context and the connection whose
 * unique name goes into the path of a request. Request subscribes to that path, makes the call,
 * then runs the context itself until the Response arrives, the caller's context ends or the dialog
 * limit passes. The results leave as owned variants, which the small readers here unpack. Sessions
 * opened through it are closed by their handle, while the connection still stands.
 */
#include "recorder/portal_bus.h"

#include <unistd.h>

#include <chrono>
#include <memory>

#include <fmt/format.h>

#include "recorder/texts.h"

namespace korvel::recorder {
namespace {

// The user may take a while in the portal's dialog; past this the request is
// given up rather than left hanging the job that asked.
constexpr auto kDialogLimit = std::chrono::minutes(3);

}  // namespace

// Must give the same path the portal derives by itself, or the subscription made before the call
// would listen in the wrong place. Only a leading colon is dropped, while every dot becomes an
// underscore; a name without a colon is used whole.
std::string PortalRequestPath(const std::string& uniqueName, const std::string& token) {
  std::string sender = uniqueName.empty() || uniqueName[0] != ':' ? uniqueName : uniqueName.substr(1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Code 1 gets its own error kind, so callers can tell a user's refusal from a failure. Any other
// nonzero code, such as 2, is put as a number into the failure text.
base::Error PortalResponseError(const PortalTexts& texts, const char* step, uint32_t code) {
  if (code == 0) return {};
  if (code == 1) return base::Error(texts.canceled, base::ErrorKind::Canceled);
  return base::Error(fmt::format(kPortalFailedFmt, texts.who, step, code));
}

// Takes ownership: the pointer is dangling afterwards. Null is accepted and gives a fixed text,
// which callers rely on when a step failed without filling in an error.
std::string GerrorText(GError* e) {
  std::string t = e ? e->message : "error desconocido";
  if (e) g_error_free(e);
  return t;
}

// A value of another type also leaves 0, since the lookup then fails. Callers read version 0 as an
// interface that is not offered.
uint32_t PortalUint(GVariant* dict, const char* key) {
  guint32 out = 0;
  if (dict) g_variant_lookup(dict, key, "u", &out);  // a missing key leaves 0
  return out;
}

std::string PortalSessionHandle(GVariant* results) {
  VariantRef handle(results ? g_variant_lookup_value(results, "session_handle", nullptr) : nullptr);
  if (!handle.v) return "";
  // The lookup above takes any type, so the type is checked here before the string is read; both
  // accepted types share the same getter. The text is copied into the result before the variant is
  // released.
  if (!g_variant_is_of_type(handle.v, G_VARIANT_TYPE_STRING) &&
      !g_variant_is_of_type(handle.v, G_VARIANT_TYPE_OBJECT_PATH)) {
    return "";
  }
  return g_variant_get_string(handle.v, nullptr);
}

// Also covers a Connect that failed halfway, when one or both pointers are still null. The
// connection goes before the context its signals are delivered to.
PortalBus::~PortalBus() {
  if (conn_) {
    g_dbus_connection_close_sync(conn_, nullptr, nullptr);
    g_object_unref(conn_);
  }
  if (loop_) g_main_context_unref(loop_);
}

base::Error PortalBus::Connect(const char* what) {
  loop_ = g_main_context_new();
  GError* err = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!address) return base::Error(fmt::format(kPortalNoBusFmt, what, GerrorText(err)));
  // Signals go to the context that is the thread default when the
  // connection is made: this object's own.
  g_main_context_push_thread_default(loop_);
  // A connection of its own, not the process-wide shared one, so closing it in the destructor
  // disturbs nobody else. The message bus flag makes GDBus register with the bus, which is what
  // assigns the unique name read below.
  conn_ = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  g_main_context_pop_thread_default(loop_);
  g_free(address);
  if (!conn_) return base::Error(kPortalBusConnect + GerrorText(err));
  // Losing the session bus must not end the whole program, which GDBus would do with this setting
  // on.
  g_dbus_connection_set_exit_on_close(conn_, FALSE);
  uniqueName_ = g_dbus_connection_get_unique_name(conn_);
  return {};
}

// Waits at most 10 seconds. The reply is a tuple with one dictionary inside; the child is a
// reference of its own, so it outlives the tuple freed on return.
base::Result<VariantRef> PortalBus::Properties(const char* iface) {
  GError* err = nullptr;
  VariantRef all(g_dbus_connection_call_sync(conn_, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties",
                                             "GetAll", g_variant_new("(s)", iface), G_VARIANT_TYPE("(a{sv})"),
                                             G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &err));
  if (!all.v) return base::Error(GerrorText(err));
  return VariantRef(g_variant_get_child_value(all.v, 0));
}

// Needs a successful Connect. It makes the context this thread's default and runs it here, so one
// thread at a time may use it. A null `args` or `options` adds nothing, which suits methods such
// as CreateSession that take the options alone.
base::Result<VariantRef> PortalBus::Request(const base::Context& ctx, const char* iface, const PortalTexts& texts,
                                            const char* method, const char* step,
                                            const std::function<void(GVariantBuilder*)>& args,
                                            const std::function<void(GVariantBuilder*)>& options) {
  // The counter keeps the paths of successive requests apart: in process 4321 the third request
  // has the token korvel4321_3.
  const std::string token = fmt::format("korvel{}_{}", static_cast<long>(getpid()), ++requests_);
  const std::string path = PortalRequestPath(uniqueName_, token);

  struct Waiter {
    bool done = false;
    // Starts as a failure, so only a real answer can turn it into success.
    guint32 code = 2;
    GVariant* results = nullptr;
  } waiter;
  auto onResponse =
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
        auto* w = static_cast<Waiter*>(data);
        // Only the first answer counts; reading another would overwrite `results` and lose the
        // reference it holds.
        if (w->done) return;
        g_variant_get(params, "(u@a{sv})", &w->code, &w->results);
        w->done = true;
      };

  g_main_context_push_thread_default(loop_);
  // Subscribed before the call, so an answer given at once is not missed.
  guint sub =
      g_dbus_connection_signal_subscribe(conn_, nullptr, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiter, nullptr);

  GVariantBuilder call;
  g_variant_builder_init(&call, G_VARIANT_TYPE_TUPLE);
  if (args) args(&call);
  GVariantBuilder opts;
  g_variant_builder_init(&opts, G_VARIANT_TYPE_VARDICT);
  // Without this token the portal would pick a request path of its own, and the subscription above
  // would not match it.
  g_variant_builder_add(&opts, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (options) options(&opts);
  g_variant_builder_add_value(&call, g_variant_builder_end(&opts));

  GError* err = nullptr;
  VariantRef handle;
  {
    // A portal that hangs on the call itself is left when the context ends.
    std::shared_ptr<GCancellable> cancellable(g_cancellable_new(), g_object_unref);
    base::CancelHook stop(ctx, [cancellable] { g_cancellable_cancel(cancellable.get()); });
    // This call returns just the request's handle, so 30 seconds is enough; the time the user
    // spends in a dialog falls in the wait further down.
    handle = VariantRef(g_dbus_connection_call_sync(conn_, kPortalName, kPortalPath, iface, method,
                                                    g_variant_builder_end(&call), G_VARIANT_TYPE("(o)"),
                                                    G_DBUS_CALL_FLAGS_NONE, 30000, cancellable.get(), &err));
  }
  base::Error failure;
  if (!handle.v) {
    // Read before the choice below, so the GError is freed even when the context's own error is
    // reported instead.
    const std::string why = GerrorText(err);
    failure = ctx.Done() ? ctx.Err() : base::Error(fmt::format(kPortalCouldNotFmt, texts.who, step, why));
  } else {
    const gchar* answered = nullptr;
    g_variant_get(handle.v, "(&o)", &answered);
    if (path != answered) {
      // A portal older than the predictable request path: listen there.
      g_dbus_connection_signal_unsubscribe(conn_, sub);
      sub = g_dbus_connection_signal_subscribe(conn_, nullptr, "org.freedesktop.portal.Request", "Response", answered,
                                               nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &waiter, nullptr);
    }
    const std::string requestPath = answered;
    const auto giveUp = std::chrono::steady_clock::now() + kDialogLimit;
    // The context's end wakes the wait at once.
    const uint64_t hook = ctx.OnCancel([this] { g_main_context_wakeup(loop_); });
    while (!waiter.done && !ctx.Done() && std::chrono::steady_clock::now() < giveUp) {
      // The iteration below blocks until something happens. This one-shot timer ends it after 200
      // ms at the latest, so the time limit is checked again even when no signal comes.
      GSource* tick = g_timeout_source_new(200);
      g_source_set_callback(
          tick, +[](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
      g_source_attach(tick, loop_);
      g_main_context_iteration(loop_, TRUE);
      g_source_destroy(tick);
      g_source_unref(tick);
    }
    ctx.RemoveOnCancel(hook);
    if (!waiter.done) {
      // Tells the portal that nobody waits any more, so it can take its dialog down. The caller's
      // context may already be over, so this call has its own limit of 2 seconds, and its failure
      // is ignored.
      GVariant* r =
          g_dbus_connection_call_sync(conn_, kPortalName, requestPath.c_str(), "org.freedesktop.portal.Request",
                                      "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
      if (r) g_variant_unref(r);
      failure = ctx.Done() ? ctx.Err() : base::Error(fmt::format(kPortalNoAnswerFmt, texts.who, step));
    }
  }
  g_dbus_connection_signal_unsubscribe(conn_, sub);
  // Drop what is still queued for this request (its callback holds &waiter).
  while (g_main_context_iteration(loop_, FALSE)) {}
  g_main_context_pop_thread_default(loop_);

  // Takes the reference before the error checks, so the results are freed on those returns too.
  VariantRef results(waiter.results);
  if (failure) return failure;
  if (auto e = PortalResponseError(texts, step, waiter.code)) return e;
  return results;
}

// Does nothing without a connection or a session, so callers may use it after a partial start. A
// failure is ignored; the wait is at most 5 seconds.
void PortalBus::CloseSession(const std::string& session) {
  if (!conn_ || session.empty()) return;
  GVariant* r = g_dbus_connection_call_sync(conn_, kPortalName, session.c_str(), "org.freedesktop.portal.Session",
                                            "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (r) g_variant_unref(r);
}

}  // namespace korvel::recorder
