// The studio as a desktop application, in this process: its notifications
// reach the desktop's notification service (a stand-in of the test's own on
// a private session bus), and without a bus it claims nothing and says so.
// The lock-file single instance that stands in for the bus keeps answering
// a later start while silent callers hold its socket.
#include "platform/desktop_application.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "platform/single_instance.h"
#include "support/env_guard.h"
#include "support/private_bus.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

using namespace std::chrono_literals;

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

// The desktop's notification service, on a thread of its own: it keeps
// every notification it is sent as "application|desktop entry|icon|summary|body".
class FakeNotifications {
 public:
  FakeNotifications() {
    ctx_ = g_main_context_new();
    thread_ = std::thread([this] { run(); });
    EXPECT_TRUE(testing::Eventually([this] { return owned_.load(); }, 10s)) << "the service never took its name";
  }
  ~FakeNotifications() {
    quit_ = true;
    g_main_context_wakeup(ctx_);
    thread_.join();
    g_main_context_unref(ctx_);
  }
  std::vector<std::string> received() {
    std::lock_guard lock(mu_);
    return received_;
  }

 private:
  void run() {
    g_main_context_push_thread_default(ctx_);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kNotificationsXml, nullptr);
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
        address ? address : "",
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusInterfaceVTable vtable{};
    vtable.method_call = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
      auto* me = static_cast<FakeNotifications*>(self);
      if (g_str_equal(method, "Notify")) {
        const gchar *app = nullptr, *summary = nullptr, *body = nullptr;
        g_variant_get_child(params, 0, "&s", &app);
        g_variant_get_child(params, 3, "&s", &summary);
        g_variant_get_child(params, 4, "&s", &body);
        GVariant* hints = g_variant_get_child_value(params, 6);
        const gchar *entry = "", *image = "";
        (void)g_variant_lookup(hints, "desktop-entry", "&s", &entry);
        (void)g_variant_lookup(hints, "image-path", "&s", &image);
        {
          std::lock_guard lock(me->mu_);
          me->received_.push_back(std::string(app) + "|" + entry + "|" + image + "|" + summary + "|" + body);
        }
        g_variant_unref(hints);
        g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", 7u));
      } else if (g_str_equal(method, "GetCapabilities")) {
        const gchar* caps[] = {"body", "actions", nullptr};
        g_dbus_method_invocation_return_value(inv, g_variant_new("(^as)", caps));
      } else if (g_str_equal(method, "GetServerInformation")) {
        g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "fake", "korvel", "1", "1.2"));
      } else {
        g_dbus_method_invocation_return_value(inv, nullptr);
      }
    };
    if (conn && info) {
      (void)g_dbus_connection_register_object(conn, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
      GVariant* r = g_dbus_connection_call_sync(
          conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
          nullptr);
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

  GMainContext* ctx_ = nullptr;
  std::thread thread_;
  std::atomic<bool> owned_{false}, quit_{false};
  std::mutex mu_;
  std::vector<std::string> received_;
};

TEST(ApplicationId, TheAppStreamIdForTheAccountsOwnSettings) {
  const std::string own = "/home/ana/.config/KORVEL Studio";
  EXPECT_EQ(ApplicationId(own, own), "app.korvel.Studio");
  std::string other = ApplicationId("/tmp/test-home/.config/KORVEL Studio", own);
  EXPECT_THAT(other, ::testing::MatchesRegex("app\\.korvel\\.Studio\\.s[0-9a-f]{16}"));
  EXPECT_EQ(other, ApplicationId("/tmp/test-home/.config/KORVEL Studio", own));
  EXPECT_NE(other, ApplicationId("/tmp/other-home/.config/KORVEL Studio", own));
  EXPECT_TRUE(g_application_id_is_valid(other.c_str()));
}

// One process, one bus: the cases run in this order in one test.
TEST(DesktopApplication, OnAPrivateBusItOwnsItsNameAndItsNoticesReachTheDesktop) {
  if (base::LookPath("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed";
  auto bus = testing::PrivateBus::Start();
  ASSERT_TRUE(bus.ok()) << bus.error().text();
  testing::EnvGuard env;
  env.set("DBUS_SESSION_BUS_ADDRESS", bus.value()->address());
  FakeNotifications desktop;

  const std::string id = "app.korvel.Studio.sTest";
  DesktopApplication::Outcome outcome{};
  auto app = DesktopApplication::Claim(id, false, &outcome);
  ASSERT_TRUE(app.ok()) << app.error().text();
  ASSERT_EQ(outcome, DesktopApplication::Outcome::First);
  ASSERT_TRUE((*app)->OnBus());

  // The name is the studio's on the bus, as a later start finds it.
  GDBusConnection* conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(conn, nullptr);
  GVariant* owner = g_dbus_connection_call_sync(conn, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", id.c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  gboolean has = FALSE;
  g_variant_get(owner, "(b)", &has);
  g_variant_unref(owner);
  EXPECT_TRUE(has);

  // Sent from a worker thread, as the end of a job is; delivered by the main context.
  std::thread([&] { (*app)->Notify("RenderSegmentedVideo", "Video final listo", "Terminó en 42 s."); }).join();
  ASSERT_TRUE(testing::Eventually(
      [&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return !desktop.received().empty();
      },
      10s));
  EXPECT_THAT(desktop.received(), ::testing::ElementsAre("korvel-studio|" + id + "|korvel-studio|Video final listo|Terminó en 42 s."));
  g_object_unref(conn);
}

TEST(DesktopApplication, WithoutABusItClaimsNothing) {
  testing::TempDir dir;
  testing::EnvGuard env;
  // A socket nobody listens on: the bus cannot be reached.
  env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.file("no-bus"));
  // The process's session bus may already be set up by the test above: the
  // case only holds in a process that has not.
  if (g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr) != nullptr) GTEST_SKIP() << "a bus is already set up";
  DesktopApplication::Outcome outcome{};
  auto app = DesktopApplication::Claim("app.korvel.Studio.sNoBus", false, &outcome);
  ASSERT_TRUE(app.ok()) << app.error().text();
  EXPECT_EQ(outcome, DesktopApplication::Outcome::First);
  EXPECT_FALSE((*app)->OnBus());
  (*app)->Notify("x", "y", "z");  // nothing to send it to, and no harm
}

// Callers that connect and say nothing (or half a request) must not keep a
// later start from being answered.
TEST(SingleInstance, SilentCallersDoNotHoldUpTheNextStart) {
  testing::TempDir dir;
  SingleInstance::Outcome first{}, second{};
  auto held = SingleInstance::Acquire(dir.path(), "korvel-studio-q", &first);
  ASSERT_TRUE(held.ok()) << held.error().text();
  ASSERT_EQ(first, SingleInstance::Outcome::First);
  std::atomic<int> raised{0};
  (*held)->Listen([&] { ++raised; });

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = dir.file("korvel-studio-q.sock");
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  std::vector<int> silent;
  for (int i = 0; i < 18; ++i) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (i % 6 == 0) (void)::send(fd, "rai", 3, MSG_NOSIGNAL);  // starts the request and stops there
    silent.push_back(fd);
  }
  // A bounded wait on an outcome, not a measured time: the old listener took
  // the callers one by one, two seconds each, and this start gave up first.
  auto again = SingleInstance::Acquire(dir.path(), "korvel-studio-q", &second);
  ASSERT_TRUE(again.ok()) << again.error().text();
  EXPECT_EQ(second, SingleInstance::Outcome::RaisedRunning);
  EXPECT_EQ(raised.load(), 1);
  // And once more, with the silent callers still there.
  auto third = SingleInstance::Acquire(dir.path(), "korvel-studio-q", &second);
  ASSERT_TRUE(third.ok()) << third.error().text();
  EXPECT_EQ(second, SingleInstance::Outcome::RaisedRunning);
  EXPECT_EQ(raised.load(), 2);
  for (int fd : silent) ::close(fd);
}

}  // namespace
}  // namespace korvel::platform
