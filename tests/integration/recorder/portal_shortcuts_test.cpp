// F9 and F10 through the desktop portal's GlobalShortcuts, against a portal
// of the test's own on a private session bus: what the studio asks it to
// bind, the presses it signals, and a stop that closes the portal session,
// also while the portal has not answered yet.
#include "recorder/portal_shortcuts.h"

#include <gio/gio.h>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "recorder/hotkeys.h"
#include "recorder/portal_bus.h"
#include "support/env_guard.h"
#include "support/private_bus.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Parsed at run time into info_, whose interfaces are then picked by position: index 0 must stay
// GlobalShortcuts and index 1 Session. The argument order matters as well, since call() reads the
// parameters of each method by index.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/><arg type="o" name="handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/><arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/><arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/><arg type="t" name="timestamp"/>
      <arg type="a{sv}" name="options"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session"><method name="Close"/></interface>
</node>)xml";

// How the stand-in answers.
enum class Answers {
  // Both CreateSession and BindShortcuts get a reply and then a Response signal.
  All,
  NoBindingAnswer,  // the desktop keeps asking the user: the binding's Response never comes
  NoSessionReply,  // a portal that hangs: CreateSession itself never returns
};

// The desktop portal as far as shortcuts go, on its own thread: it opens
// sessions, takes the shortcuts to bind, and signals the presses the test
// makes.
class FakeShortcutPortal {
 public:
  // Returns once the portal's thread has taken the bus name, so a test can look for the portal
  // right after constructing it. If the name is not taken within 10 s the expectation fails, but
  // the test goes on.
  explicit FakeShortcutPortal(Answers answers) : answers_(answers) {
    loop_ = g_main_context_new();
    thread_ = std::thread([this] { run(); });
    EXPECT_TRUE(testing::Eventually([this] { return owned_.load(); }, 10s)) << "the portal never took its name";
  }
  // quit_ has to be set before the wakeup, because run() blocks inside a context iteration and
  // looks at the flag only between iterations. The context is released after the join, as the
  // thread uses it until its last line.
  ~FakeShortcutPortal() {
    quit_ = true;
    g_main_context_wakeup(loop_);
    thread_.join();
    g_main_context_unref(loop_);
  }

  // A press of the shortcut `id` in the last session opened. The press is
  // handed to the portal's thread under the lock, which also orders it for
  // ThreadSanitizer (GLib's own queue is invisible to it).
  void Press(const std::string& id) {
    {
      // The lock covers only the push. The callback below takes the same non-recursive mutex on
      // the portal's thread.
      std::lock_guard lock(mu_);
      presses_.push_back(id);
    }
    // Each press queues one callback and each callback takes one id, so the queue is never empty
    // at front() and presses are signalled in the order they were made.
    g_main_context_invoke(
        loop_,
        +[](gpointer data) -> gboolean {
          auto* self = static_cast<FakeShortcutPortal*>(data);
          std::string id, session;
          {
            std::lock_guard lock(self->mu_);
            id = std::move(self->presses_.front());
            self->presses_.pop_front();
            session = self->sessions_.empty() ? "" : self->sessions_.back();
          }
          (void)g_dbus_connection_emit_signal(self->conn_, nullptr, kPortalPath, kGlobalShortcuts, "Activated",
                                              g_variant_new("(ost@a{sv})", session.c_str(), id.c_str(), guint64{0},
                                                            g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                                              nullptr);
          // One run per press; keeping the source would call front() on an empty queue.
          return G_SOURCE_REMOVE;
        },
        this);
  }

  // Empty while no session has been opened.
  std::string lastSession() {
    std::lock_guard lock(mu_);
    return sessions_.empty() ? "" : sessions_.back();
  }
  // Each shortcut bound as "id|description|preferred trigger".
  std::vector<std::string> bound() {
    std::lock_guard lock(mu_);
    return bound_;
  }
  // Object paths of the sessions that received Close, in order of arrival; a session closed twice
  // would appear twice.
  std::vector<std::string> closed() {
    std::lock_guard lock(mu_);
    return closed_;
  }
  // The call the stand-in leaves waiting was made: the binding, or the session when it hangs there.
  bool waitingCallMade() { return answers_ == Answers::NoSessionReply ? sessionAsked_.load() : bindingAsked_.load(); }

 private:
  // Turns a unique bus name into the form used inside portal object paths: ":1.42" loses its colon
  // and becomes "1_42".
  static std::string objectName(const char* sender) {
    std::string s = sender[0] == ':' ? sender + 1 : sender;
    for (char& c : s) {
      if (c == '.') c = '_';
    }
    return s;
  }

  // The client can work out this path before it calls, because it chooses the token, and so can
  // subscribe to the Response early. For sender ":1.42" and token "abc" the path ends in
  // "/request/1_42/abc". The token is borrowed from options, which must stay alive until the
  // string is built.
  std::string requestPath(const char* sender, GVariant* options) {
    const gchar* token = "t";
    (void)g_variant_lookup(options, "handle_token", "&s", &token);
    return std::string(kPortalPath) + "/request/" + objectName(sender) + "/" + token;
  }

  // Sent to the caller alone, not broadcast. The code 0 reports success, and a floating results
  // variant is consumed here, so callers do not unref it.
  void respond(const char* sender, const std::string& path, GVariant* results) {
    (void)g_dbus_connection_emit_signal(conn_, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                        g_variant_new("(u@a{sv})", 0u, results), nullptr);
  }

  // Runs on the portal's thread for both registered objects. The interface is tested first, then
  // the method name; what remains after Close and CreateSession is treated as BindShortcuts.
  void call(const gchar* sender, const gchar* path, const gchar* iface, const gchar* method, GVariant* params,
            GDBusMethodInvocation* invocation) {
    if (g_str_equal(iface, "org.freedesktop.portal.Session")) {
      {
        // Recorded before the reply goes out, so a client that waits for the reply to Close can
        // rely on closed() already listing the session.
        std::lock_guard lock(mu_);
        closed_.push_back(path);
      }
      g_dbus_method_invocation_return_value(invocation, nullptr);
      return;
    }
    if (g_str_equal(method, "CreateSession")) {
      if (answers_ == Answers::NoSessionReply) {
        held_.push_back(invocation);  // answered by nobody; freed with the portal
        sessionAsked_ = true;
        return;
      }
      GVariant* options = g_variant_get_child_value(params, 0);
      const gchar* token = "s";
      (void)g_variant_lookup(options, "session_handle_token", "&s", &token);
      const std::string session = std::string(kPortalPath) + "/session/" + objectName(sender) + "/" + token;
      const std::string request = requestPath(sender, options);
      // Only now, since both paths were built from strings that point into options.
      g_variant_unref(options);
      (void)g_dbus_connection_register_object(conn_, session.c_str(), info_->interfaces[1], &vtable_, this, nullptr,
                                              nullptr);
      {
        std::lock_guard lock(mu_);
        sessions_.push_back(session);
      }
      // The reply carrying the request path goes first and the Response on that path follows. The
      // session object is registered before either, so a client can close the session as soon as
      // it learns of it.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
      GVariantBuilder results;
      g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_object_path(session.c_str()));
      respond(sender, request, g_variant_builder_end(&results));
      return;
    }
    // BindShortcuts
    GVariant* shortcuts = g_variant_get_child_value(params, 1);
    // Index 3 is the options dictionary; the session handle at 0 and the parent window at 2 are
    // not looked at.
    GVariant* options = g_variant_get_child_value(params, 3);
    const std::string request = requestPath(sender, options);
    g_variant_unref(options);
    GVariantIter iter;
    g_variant_iter_init(&iter, shortcuts);
    const gchar* id = nullptr;
    GVariant* props = nullptr;
    // The id is borrowed from the shortcuts array, while each props is a new reference that the
    // loop has to release itself.
    while (g_variant_iter_next(&iter, "(&s@a{sv})", &id, &props)) {
      const gchar* description = "";
      const gchar* trigger = "";
      (void)g_variant_lookup(props, "description", "&s", &description);
      (void)g_variant_lookup(props, "preferred_trigger", "&s", &trigger);
      // Taken per shortcut, so bound() can show a partly filled list; the test waits for both
      // entries before comparing.
      std::lock_guard lock(mu_);
      bound_.push_back(std::string(id) + "|" + description + "|" + trigger);
      g_variant_unref(props);
    }
    g_variant_unref(shortcuts);
    // Raised after the whole list is stored, so a test that sees the flag also sees every
    // shortcut.
    bindingAsked_ = true;
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
    // With NoBindingAnswer the method call still returns its request path, and only the Response
    // is withheld.
    if (answers_ == Answers::All) respond(sender, request, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
  }

  void run() {
    // GDBus delivers calls on a registered object to the context that was the thread's default at
    // registration. Without this push they would go to the global default context, which this
    // thread does not iterate.
    g_main_context_push_thread_default(loop_);
    GError* err = nullptr;
    info_ = g_dbus_node_info_new_for_xml(kIntrospection, &err);
    // A connection of its own, that does not end the test when the bus goes.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    conn_ = g_dbus_connection_new_for_address_sync(
        address ? address : "",
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (conn_) {
      g_dbus_connection_set_exit_on_close(conn_, FALSE);
      vtable_.method_call = +[](GDBusConnection*, const gchar* sender, const gchar* path, const gchar* iface,
                                const gchar* method, GVariant* params, GDBusMethodInvocation* inv, gpointer self) {
        static_cast<FakeShortcutPortal*>(self)->call(sender, path, iface, method, params, inv);
      };
      // Answers every property read with 1, which suffices because version is the only property
      // declared.
      vtable_.get_property = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                                 gpointer) -> GVariant* { return g_variant_new_uint32(1); };
      (void)g_dbus_connection_register_object(conn_, kPortalPath, info_->interfaces[0], &vtable_, this, nullptr,
                                              nullptr);
      // The name is requested after the object is registered, so a client that sees the name finds
      // the interface behind it.
      GVariant* r = g_dbus_connection_call_sync(
          conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", kPortalName, 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      if (r) {
        g_variant_unref(r);
        owned_ = true;
      }
    }
    if (err) g_error_free(err);
    while (!quit_) g_main_context_iteration(loop_, TRUE);
    // These calls are dropped without a reply, before the connection they belong to is closed.
    for (auto* invocation : held_) g_object_unref(invocation);
    if (conn_) {
      (void)g_dbus_connection_close_sync(conn_, nullptr, nullptr);
      g_object_unref(conn_);
    }
    if (info_) g_dbus_node_info_unref(info_);
    g_main_context_pop_thread_default(loop_);
  }

  // Set once before the thread starts, so both threads read it without the lock.
  const Answers answers_;
  // Touched only on the portal's thread, hence outside mu_.
  std::vector<GDBusMethodInvocation*> held_;
  GMainContext* loop_ = nullptr;
  GDBusConnection* conn_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  GDBusInterfaceVTable vtable_{};
  std::thread thread_;
  std::atomic<bool> owned_{false}, quit_{false}, bindingAsked_{false}, sessionAsked_{false};
  // Guards the three lists below and presses_, which the test's thread and the portal's thread
  // share.
  std::mutex mu_;
  std::vector<std::string> sessions_, bound_, closed_;
  std::deque<std::string> presses_;  // handed to the portal thread, oldest first
};

// The order here is the order in which the test expects the shortcuts to be bound.
const std::vector<platform::HotkeyBinding> kKeys = {{kHotkeyPauseID, platform::HotkeyKey::F9},
                                                    {kHotkeyStopID, platform::HotkeyKey::F10}};

class PortalShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (base::LookPath("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    auto started = testing::PrivateBus::Start();
    ASSERT_TRUE(started.ok()) << started.error().text();
    bus = std::move(started).value();
    env.set("DBUS_SESSION_BUS_ADDRESS", bus->address());
  }
  std::unique_ptr<testing::PrivateBus> bus;
  testing::EnvGuard env;
};

TEST_F(PortalShortcutsTest, PressesReachTheirKeysUntilTheStopClosesTheSession) {
  EXPECT_FALSE(PortalOffersGlobalShortcuts()) << "no portal on the bus yet";
  // With no portal on the bus the loop must report an error instead of starting, so the null
  // callback is never needed.
  EXPECT_FALSE(RunPortalHotkeyLoop(kKeys, nullptr).ok());

  FakeShortcutPortal portal(Answers::All);
  EXPECT_TRUE(PortalOffersGlobalShortcuts());
  std::mutex mu;
  std::vector<int> pressed;
  auto loop = RunPortalHotkeyLoop(kKeys, [&](int id) {
    std::lock_guard lock(mu);
    pressed.push_back(id);
  });
  ASSERT_TRUE(loop.ok()) << loop.error().text();
  ASSERT_TRUE(testing::Eventually([&] { return portal.bound().size() == 2; }, 10s));
  EXPECT_THAT(portal.bound(),
              ElementsAre("pausar|Pausar o reanudar la grabación|F9", "detener|Detener la grabación|F10"));

  auto count = [&] {
    std::lock_guard lock(mu);
    return pressed.size();
  };
  // The binding's answer and the listening follow the call: press until heard.
  ASSERT_TRUE(testing::Eventually(
      [&] {
        portal.Press("pausar");
        return count() > 0;
      },
      10s));
  const size_t before = count();
  portal.Press("otra-cosa");  // not one of ours: nothing
  portal.Press("detener");
  ASSERT_TRUE(testing::Eventually([&] { return count() > before; }, 10s));
  {
    std::lock_guard lock(mu);
    EXPECT_EQ(pressed.front(), kHotkeyPauseID);
    EXPECT_EQ(pressed.back(), kHotkeyStopID);
    for (int id : pressed) EXPECT_TRUE(id == kHotkeyPauseID || id == kHotkeyStopID) << id;
  }

  // Read before the stop, to check that exactly this session is closed, and closed once.
  const std::string session = portal.lastSession();
  loop.value()();
  EXPECT_THAT(portal.closed(), ElementsAre(session));
  const size_t stopped = count();
  portal.Press("pausar");
  // The absence of a press cannot be polled for, so the test gives a stray one a fixed time to
  // arrive.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(count(), stopped) << "a press after the stop reached the studio";
}

TEST_F(PortalShortcutsTest, AStopEndsAtOnceWhileThePortalHasNotAnswered) {
  const struct {
    Answers answers;
    const char* why;
    bool sessionOpened;
  } cases[] = {
      {Answers::NoBindingAnswer, "the desktop still asks the user", true},
      {Answers::NoSessionReply, "the portal hangs on the call", false},
  };
  // Each case gets a fresh portal, declared before the loop so that it is still running when the
  // loop is stopped.
  for (const auto& c : cases) {
    FakeShortcutPortal portal(c.answers);
    auto loop = RunPortalHotkeyLoop(kKeys, [](int) {});
    ASSERT_TRUE(loop.ok()) << loop.error().text();
    // Stopping earlier could miss the case under test: the call has to be pending at the portal
    // first.
    ASSERT_TRUE(testing::Eventually([&] { return portal.waitingCallMade(); }, 10s)) << c.why;
    const auto start = std::chrono::steady_clock::now();
    loop.value()();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.why << ": the stop waited for the portal";
    // When CreateSession never returned there is no session path, so there is no Close to expect.
    if (c.sessionOpened) {
      EXPECT_THAT(portal.closed(), ElementsAre(portal.lastSession())) << c.why;
    }
  }
}

}  // namespace
}  // namespace korvel::recorder
