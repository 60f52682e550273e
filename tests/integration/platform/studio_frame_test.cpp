// The studio program recording its own X screen, driven as its page drives
// it: a full-screen recording has the screen's size and no frame holds the
// studio (its window leaves the screen; the controls go to the desktop's
// status area, or F9/F10 where there is none); the floating bar, when chosen,
// shows in the video as the page says; a window recording has the window's
// size; after the stop the window is in front again.
#include <gio/gio.h>
#include <gmock/gmock.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "media/probe.h"
#include "studio_process.h"
#include "support/media_check.h"
#include "support/platform_bridge_client.h"
#include "support/private_bus.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

namespace korvel::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Pixels of a 24-bit RGB picture that are not the white of the empty screen:
// the studio's window and bar are dark.
int darkPixels(const std::string& rgb) {
  int n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int luma = (static_cast<unsigned char>(rgb[i]) * 3 + static_cast<unsigned char>(rgb[i + 1]) * 6 +
                      static_cast<unsigned char>(rgb[i + 2])) /
                     10;
    if (luma < 100) ++n;
  }
  return n;
}

// A StatusNotifierWatcher, as a desktop's panel runs one: it takes the items
// that register, and lets the test read them and press their menu entries.
class TestWatcher {
 public:
  explicit TestWatcher(const std::string& address) {
    GError* err = nullptr;
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &err);
    if (!bus_) {
      g_clear_error(&err);
      return;
    }
    static const char* xml =
        "<node><interface name='org.kde.StatusNotifierWatcher'>"
        "<method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
        "<method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
        "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
        "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
        "<property name='ProtocolVersion' type='i' access='read'/>"
        "</interface></node>";
    info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {&TestWatcher::onCall, &TestWatcher::onGet, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher", info_->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    // Calls arrive on the worker thread of GDBus only once the name is owned
    // through a main context that runs: it is this thread's own loop.
    loop_ = g_main_loop_new(nullptr, FALSE);
    GVariant* owned = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
        5000, nullptr, nullptr);
    if (owned) g_variant_unref(owned);
    thread_ = std::thread([this] { g_main_loop_run(loop_); });
  }
  ~TestWatcher() {
    if (loop_) {
      g_main_loop_quit(loop_);
      if (thread_.joinable()) thread_.join();
      g_main_loop_unref(loop_);
    }
    if (info_) g_dbus_node_info_unref(info_);
    if (bus_) g_object_unref(bus_);
  }

  bool ok() const { return bus_ != nullptr; }

  // The first registered item: its bus name and object path ("" when none).
  std::pair<std::string, std::string> item() {
    std::lock_guard lock(mu_);
    return items_.empty() ? std::pair<std::string, std::string>{} : items_.front();
  }

  // A property of the item, printed as GVariant text ('00:00:02').
  std::string itemProperty(const char* name) {
    auto [sender, path] = item();
    if (sender.empty()) return "";
    GVariant* r = g_dbus_connection_call_sync(bus_, sender.c_str(), path.c_str(), "org.freedesktop.DBus.Properties",
                                              "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name),
                                              G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!r) return "";
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    std::string out = v ? (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH)
                               ? g_variant_get_string(v, nullptr)
                               : "")
                        : "";
    if (v) g_variant_unref(v);
    g_variant_unref(r);
    return out;
  }

  // The labels of the item's menu, and the id of the entry whose label holds `part` (-1: none).
  std::pair<std::vector<std::string>, int> menu(const std::string& part) {
    std::pair<std::vector<std::string>, int> out{{}, -1};
    auto [sender, path] = item();
    const std::string menuPath = itemProperty("Menu");
    if (sender.empty() || menuPath.empty()) return out;
    GVariant* r = g_dbus_connection_call_sync(bus_, sender.c_str(), menuPath.c_str(), "com.canonical.dbusmenu",
                                              "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!r) return out;
    GVariant* layout = g_variant_get_child_value(r, 1);
    GVariant* children = g_variant_get_child_value(layout, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      gint32 id = 0;
      GVariant* props = nullptr;
      GVariant* grand = nullptr;
      g_variant_get(child, "(i@a{sv}@av)", &id, &props, &grand);
      const char* label = nullptr;
      if (g_variant_lookup(props, "label", "&s", &label) && label) {
        out.first.push_back(label);
        if (std::string(label).find(part) != std::string::npos) out.second = id;
      }
      g_variant_unref(props);
      g_variant_unref(grand);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(layout);
    g_variant_unref(r);
    return out;
  }

  // Presses the menu entry, as a panel does when the user clicks it.
  bool click(int id) {
    auto [sender, path] = item();
    const std::string menuPath = itemProperty("Menu");
    GVariant* r = g_dbus_connection_call_sync(
        bus_, sender.c_str(), menuPath.c_str(), "com.canonical.dbusmenu", "Event",
        g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, nullptr);
    if (!r) return false;
    g_variant_unref(r);
    return true;
  }

 private:
  static void onCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                     GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<TestWatcher*>(data);
    if (std::string(method) == "RegisterStatusNotifierItem") {
      const char* service = nullptr;
      g_variant_get(params, "(&s)", &service);
      std::string path = service ? service : "";
      std::lock_guard lock(self->mu_);
      // An item names its path (and the caller is the bus name), or its bus name (then the path is the usual one).
      if (!path.empty() && path[0] == '/')
        self->items_.emplace_back(sender, path);
      else
        self->items_.emplace_back(path, "/StatusNotifierItem");
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant* onGet(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                         gpointer) {
    const std::string n = name;
    if (n == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
    if (n == "ProtocolVersion") return g_variant_new_int32(0);
    return g_variant_new_strv(nullptr, 0);
  }

  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mu_;
  std::vector<std::pair<std::string, std::string>> items_;
};

class StudioFrameTest : public ::testing::Test {
 protected:
  void startStudio(const std::vector<std::string>& env = {}, bool windowManager = false) {
    auto started = testing::XvfbServer::Start(1280, 720, {"-wr"});
    ASSERT_TRUE(started.ok()) << started.error().text();
    xvfb = std::move(started.value());
    if (windowManager) {
      base::ProcessOptions wmOpts;
      wmOpts.extra_env = {xvfb->envEntry(), "HOME=" + home.path()};
      auto wm = base::Process::Start(base::Context::Background(), "openbox", {}, wmOpts);
      ASSERT_TRUE(wm.ok()) << wm.error().text();
      openbox = std::move(wm.value());
      ASSERT_TRUE(testing::Eventually([&] { return xvfb->Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).ok(); },
                                      20s));
    }
    studio = std::make_unique<StudioProcess>(home.path(), xvfb->display(), std::vector<std::string>{}, env);
    ASSERT_FALSE(studio->WaitLaunchAddress().empty()) << (studio->proc ? studio->proc->Output() : "");
    bridge = std::make_unique<testing::BridgeClient>(studio->LauncherAddress());
    ASSERT_TRUE(bridge->Launch());
    ASSERT_TRUE(testing::Eventually([&] { return !shownStudio().empty(); }, 30s)) << "the window never showed";
    studioWindow = shownStudio();
  }
  // A small X program's window on the screen, for the studio to record or to stand behind.
  std::unique_ptr<base::Process> showMessage(const std::string& geometry, const std::string& text) {
    base::ProcessOptions opts;
    opts.extra_env = {xvfb->envEntry()};
    auto p = base::Process::Start(base::Context::Background(), "xmessage", {"-geometry", geometry, text}, opts);
    EXPECT_TRUE(p.ok());
    EXPECT_TRUE(testing::Eventually(
        [&] { return xvfb->Run("xdotool", {"search", "--onlyvisible", "--name", "^xmessage$"}).ok(); }, 20s));
    return p.ok() ? std::move(p.value()) : nullptr;
  }
  // The studio's window when it is on the screen, else "".
  std::string shownStudio() {
    auto found = xvfb->Run("xdotool", {"search", "--onlyvisible", "--name", "^KORVEL Studio$"});
    return found.ok() ? base::TrimSpace(found.value()).substr(0, base::TrimSpace(found.value()).find('\n')) : "";
  }
  base::Json call(const std::string& method, const base::Json& args = base::Json::array()) {
    base::Json answer = bridge->Call(method, args);
    EXPECT_TRUE(answer.contains("result")) << method << ": " << answer.dump();
    return answer.contains("result") ? answer["result"] : base::Json();
  }
  // A recording of `seconds` of screen with `options`, stopped as the page
  // stops it; the finished recording.
  base::Json record(base::Json options, double seconds) {
    options["fps"] = 15;
    options["hide_mouse"] = true;
    const std::string dir = call("StartRecording", base::Json::array({options})).get<std::string>();
    const std::string segment = base::JoinPath(dir, "capture_seg_001.mp4");
    EXPECT_TRUE(testing::Eventually(
        [&] { return media::ProbeVideoDuration(base::Context::Background(), segment) >= seconds; }, 60s));
    return call("StopRecording");
  }

  testing::TempDir home;
  std::unique_ptr<testing::XvfbServer> xvfb;
  std::unique_ptr<base::Process> openbox;
  std::unique_ptr<StudioProcess> studio;
  std::unique_ptr<testing::BridgeClient> bridge;
  std::string studioWindow;
};

TEST_F(StudioFrameTest, TheWholeScreenIsRecordedWithNothingOfTheStudioUnlessTheBarIsChosen) {
  startStudio();
  // A bare X server has no status area: the page says so, F9 and F10 remain.
  EXPECT_EQ(call("GetCaptureLimits")["status_area"], false);

  call("LeaveRecordedArea");
  EXPECT_EQ(shownStudio(), "") << "the window is still on the screen";
  base::Json r = record(base::Json::object(), 1.5);
  const std::string raw = r["raw_video_path"].get<std::string>();
  const auto size = media::ProbeVideoDimensions(base::Context::Background(), raw);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 720);
  const std::string frame = testing::check::RgbFrame(raw, 1.0);
  ASSERT_EQ(frame.size(), 1280u * 720u * 3u);
  EXPECT_EQ(darkPixels(frame), 0) << "the studio shows in the frame at 1 s";
  // Stopped: the window is back on the screen.
  EXPECT_TRUE(testing::Eventually([&] { return !shownStudio().empty(); }, 20s));

  // The floating bar, chosen: the frame keeps the whole screen, and the bar is in it.
  call("EnterFloatingBar");
  base::Json withBar = record(base::Json::object(), 1.5);
  const std::string barRaw = withBar["raw_video_path"].get<std::string>();
  EXPECT_EQ(media::ProbeVideoDimensions(base::Context::Background(), barRaw).height, 720);
  EXPECT_GT(darkPixels(testing::check::RgbFrame(barRaw, 1.0)), 420 * 96 / 2) << "the bar is not in the video";
  call("ExitFloatingBar");

  // A window recording has the window's size.
  auto note = showMessage("300x120+100+80", "Nota de prueba");
  ASSERT_TRUE(note);
  const std::string noteWindow = base::TrimSpace(xvfb->Run("xdotool", {"search", "--onlyvisible", "--name", "^xmessage$"}).value());
  const std::string info = xvfb->Run("xwininfo", {"-id", noteWindow.substr(0, noteWindow.find('\n'))}).value();
  auto field = [&](const char* key) {
    size_t at = info.find(key);
    return std::stoi(info.substr(at + std::string(key).size()));
  };
  const int w = field("Width: ") / 2 * 2, h = field("Height: ") / 2 * 2;
  call("LeaveRecordedArea");
  base::Json windowRec = record({{"window_title", "xmessage"}}, 1.0);
  const auto windowSize =
      media::ProbeVideoDimensions(base::Context::Background(), windowRec["raw_video_path"].get<std::string>());
  EXPECT_EQ(windowSize.width, w);
  EXPECT_EQ(windowSize.height, h);
  note->Kill();
}

TEST_F(StudioFrameTest, InADesktopWithAStatusAreaTheControlsAreThereAndTheWindowComesForwardAfterStop) {
  if (base::LookPath("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
  auto bus = testing::PrivateBus::Start();
  ASSERT_TRUE(bus.ok()) << bus.error().text();
  TestWatcher watcher((*bus)->address());
  ASSERT_TRUE(watcher.ok());
  startStudio({"DBUS_SESSION_BUS_ADDRESS=" + (*bus)->address()}, /*windowManager=*/true);
  EXPECT_EQ(call("GetCaptureLimits")["status_area"], true);

  // Another program has the focus, as the one being recorded would.
  auto other = showMessage("400x200+300+200", "Programa grabado");
  ASSERT_TRUE(other);

  testing::EventListener events(*bridge);
  call("LeaveRecordedArea");
  EXPECT_EQ(shownStudio(), "");
  const std::string dir =
      call("StartRecording", base::Json::array({{{"fps", 15}, {"hide_mouse", true}}})).get<std::string>();
  ASSERT_TRUE(testing::Eventually([&] { return !watcher.item().first.empty(); }, 20s)) << "no item registered";
  // The elapsed time as the icon's label, moving on; Pause and Stop in its menu.
  ASSERT_TRUE(testing::Eventually([&] { return watcher.itemProperty("XAyatanaLabel") >= "00:00:02"; }, 30s))
      << watcher.itemProperty("XAyatanaLabel");
  auto [labels, stopId] = watcher.menu("Detener");
  EXPECT_THAT(labels, ::testing::Contains(HasSubstr("● Grabando 00:00:0")));
  EXPECT_THAT(labels, ::testing::Contains("⏸ Pausar (F9)"));
  EXPECT_THAT(labels, ::testing::Contains("■ Detener (F10)"));
  ASSERT_GE(stopId, 0);

  // Stop from the status area reaches the page as F10 does; the page stops.
  ASSERT_TRUE(watcher.click(stopId));
  ASSERT_TRUE(events.WaitFor("event: studio:hotkey:stop", 20s)) << events.text();
  base::Json stopped = bridge->Call("StopRecording");
  // The page itself may have stopped it first: either way it is finished once.
  const std::string raw = base::JoinPath(dir, "raw_capture.mp4");
  ASSERT_TRUE(testing::Eventually([&] { return base::PathExists(raw); }, 60s)) << stopped.dump();
  EXPECT_EQ(media::ProbeVideoDimensions(base::Context::Background(), raw).width, 1280);

  // In front again, with the focus, over the program that was recorded; the icon is gone.
  ASSERT_TRUE(testing::Eventually([&] { return !shownStudio().empty(); }, 20s));
  auto active = [&] {
    auto a = xvfb->Run("xdotool", {"getactivewindow"});
    return a.ok() ? base::TrimSpace(a.value()) : std::string();
  };
  EXPECT_TRUE(testing::Eventually([&] { return active() == studioWindow; }, 20s)) << active() << " vs " << studioWindow;
  EXPECT_TRUE(testing::Eventually([&] { return watcher.itemProperty("Status") != "Active"; }, 20s));
  other->Kill();
}

}  // namespace
}  // namespace korvel::platform
