/*
 * Serves the notification interface over D-Bus from a GLib loop on a second thread and stores each
 * Notify call as one line of text. The constructor starts that thread and waits for owned_, which
 * run() sets after the object is registered and the bus has answered the name request. The service
 * thread and the test share received_ under mu_, while the two flags are atomic. The destructor
 * raises quit_, wakes the loop and joins the thread before it drops its reference to the context.
 */
#include "support/fake_notifications.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support/test_support.h"

namespace korvel::testing {

namespace {

// GDBus checks incoming calls against these signatures before the handler runs. The handler reads
// Notify's arguments by position (0, 3, 4 and 6), so their order here and those indices must
// change together.
constexpr const char* kNotificationsXml = R"xml(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
  </interface>
</node>)xml";

}  // namespace

FakeNotifications::FakeNotifications() {
  ctx_ = g_main_context_new();
  thread_ = std::thread([this] { run(); });
  EXPECT_TRUE(Eventually([this] { return owned_.load(); }, std::chrono::seconds(10)))
      << "the notification service never took its name";
}

FakeNotifications::~FakeNotifications() {
  quit_ = true;
  // The loop blocks while it waits for events and would not notice quit_ by itself. A wakeup sent
  // just before it blocks still counts, so the join cannot hang on that race.
  g_main_context_wakeup(ctx_);
  thread_.join();
  g_main_context_unref(ctx_);
}

std::vector<std::string> FakeNotifications::received() {
  std::lock_guard lock(mu_);
  return received_;
}

void FakeNotifications::run() {
  // Must come before the object is registered: GDBus delivers method calls to the context that is
  // the thread's default at registration, and this is the one the loop below runs.
  g_main_context_push_thread_default(ctx_);
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kNotificationsXml, nullptr);
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  // Opens a connection of its own instead of the process-wide shared one, so closing it at the end
  // cannot cut off other users of the bus.
  GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
      address ? address : "",
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  GDBusInterfaceVTable vtable{};
  // The plus sign turns the captureless lambda into the plain function pointer GLib wants; the
  // object comes back through the user data argument.
  vtable.method_call = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
    auto* me = static_cast<FakeNotifications*>(self);
    if (g_str_equal(method, "Notify")) {
      const gchar *app = nullptr, *summary = nullptr, *body = nullptr;
      g_variant_get_child(params, 0, "&s", &app);
      g_variant_get_child(params, 3, "&s", &summary);
      g_variant_get_child(params, 4, "&s", &body);
      // The "&s" strings are borrowed, not copied: entry and image point into hints, the others
      // into params. They are therefore joined into a std::string before hints is released.
      GVariant* hints = g_variant_get_child_value(params, 6);
      const gchar *entry = "", *image = "";
      (void)g_variant_lookup(hints, "desktop-entry", "&s", &entry);
      (void)g_variant_lookup(hints, "image-path", "&s", &image);
      {
        std::lock_guard lock(me->mu_);
        me->received_.push_back(std::string(app) + "|" + entry + "|" + image + "|" + summary + "|" + body);
      }
      g_variant_unref(hints);
      // Every notification gets the same id, 7, so a test cannot tell notifications apart by their
      // id.
      g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", 7u));
    } else if (g_str_equal(method, "GetCapabilities")) {
      const gchar* caps[] = {"body", "actions", nullptr};
      g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", caps));
    } else if (g_str_equal(method, "GetServerInformation")) {
      g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "fake", "korvel", "1", "1.2"));
    } else {
      // CloseNotification ends here; it declares no output, so a null value makes a valid empty
      // reply.
      g_dbus_method_invocation_return_value(inv, nullptr);
    }
  };
  // The object is registered before the name is requested, so a client that sees the name already
  // finds something to call.
  if (conn && info) {
    (void)g_dbus_connection_register_object(conn, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                            nullptr, nullptr);
    GVariant* r =
        g_dbus_connection_call_sync(conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (r) {
      g_variant_unref(r);
      owned_ = true;
    }
  }
  while (!quit_) g_main_context_iteration(ctx_, TRUE);
  if (conn) {
    (void)g_dbus_connection_close_sync(conn, nullptr, nullptr);
    g_object_unref(conn);
  }
  if (info) g_dbus_node_info_unref(info);
  g_main_context_pop_thread_default(ctx_);
}

}  // namespace korvel::testing
