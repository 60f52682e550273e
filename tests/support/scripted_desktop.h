// A scripted desktop: windows, screen, pointer, button presses and hotkeys set
// by the test, and a record of what the recorder asked of it; and a clock the
// test moves by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "platform/desktop.h"

namespace korvel::testing {

// Questions are answered from state the test sets, and restore, front and exclude requests are
// logged in calls. mu_ guards the buttons, pointer, cursor picture and press handler, which may
// change while another thread polls; windows, screen, calls and the hotkey keys and handler are
// outside it.
class ScriptedDesktop : public platform::Desktop {
 public:
  struct Win {
    // Lookups take the first window with a matching handle, so each window needs its own.
    platform::WindowHandle handle = 0;
    std::string title;
    bool visible = true;
    bool tool = false;
    bool minimized = false;
    platform::WindowRect rect{0, 0, 800, 600};
  };

  std::vector<Win> windows;
  platform::ScreenSize screen{1920, 1080};
  std::vector<std::string> calls;  // "restore 3", "front 3", "exclude 5 on"

  // Sets what ButtonsDown and CursorPosition answer until the next call, so a release is another
  // press with both flags false. It does not reach the press loop's handler; pressAt does that.
  void press(bool left, bool right, int x, int y) {
    std::lock_guard lock(mu_);
    left_ = left;
    right_ = right;
    x_ = x;
    y_ = y;
  }
  // The pointer's picture CurrentCursor answers; none by default.
  void showCursor(std::optional<platform::CursorImage> image) {
    std::lock_guard lock(mu_);
    cursorImage_ = std::move(image);
  }
  std::optional<platform::CursorImage> CurrentCursor() override {
    std::lock_guard lock(mu_);
    return cursorImage_;
  }
  void cursorFails(bool fails) {
    std::lock_guard lock(mu_);
    cursorFails_ = fails;
  }

  std::vector<platform::WindowHandle> TopLevelWindows() override {
    std::vector<platform::WindowHandle> out;
    for (const auto& w : windows) out.push_back(w.handle);
    return out;
  }
  // A handle that is not in windows reads as false here and in the next two, and as an empty
  // title.
  bool IsVisible(platform::WindowHandle h) override { return find(h) && find(h)->visible; }
  bool IsToolWindow(platform::WindowHandle h) override { return find(h) && find(h)->tool; }
  bool IsMinimized(platform::WindowHandle h) override { return find(h) && find(h)->minimized; }
  std::string WindowTitle(platform::WindowHandle h) override { return find(h) ? find(h)->title : ""; }
  void Restore(platform::WindowHandle h) override {
    // Logged even for an unknown handle. A known window also stops being minimized, so a later
    // IsMinimized sees the effect.
    calls.push_back("restore " + std::to_string(h));
    if (find(h)) find(h)->minimized = false;
  }
  void BringToFront(platform::WindowHandle h) override { calls.push_back("front " + std::to_string(h)); }
  bool GetWindowRect(platform::WindowHandle h, platform::WindowRect& out) override {
    // out is left untouched for an unknown handle.
    if (!find(h)) return false;
    out = find(h)->rect;
    return true;
  }
  std::optional<platform::WindowHandle> FindWindowByTitle(const std::string& title) override {
    // The whole title must match, and of two windows with the same title the earlier one wins.
    for (const auto& w : windows) {
      if (w.title == title) return w.handle;
    }
    return std::nullopt;
  }
  platform::ScreenSize PrimaryScreenSize() override { return screen; }
  void SetCaptureExcluded(platform::WindowHandle h, bool excluded) override {
    calls.push_back("exclude " + std::to_string(h) + (excluded ? " on" : " off"));
  }

  // With `reportsPresses`, the press loop hands each pressAt() to its handler
  // on the caller's thread; without, the system "cannot" report presses.
  std::function<void()> RunMousePressLoop(std::function<void(const platform::MousePress&)> onPress) override {
    // The empty function is how the caller learns that presses are not reported; calling it would
    // throw, so it has to be tested first.
    if (!reportsPresses) return {};
    std::lock_guard lock(mu_);
    onPress_ = std::move(onPress);
    // The stop function holds a bare pointer to this desktop, which must outlive it. After it
    // runs, pressAt returns false.
    return [this] {
      std::lock_guard lock(mu_);
      onPress_ = nullptr;
      ++pressLoopStops;
    };
  }
  // False when no loop is listening.
  bool pressAt(bool left, int x, int y, bool located = true) {
    std::function<void(const platform::MousePress&)> handler;
    {
      // The handler is copied under the lock and called after its release: mu_ is not recursive,
      // so a handler asking for ButtonsDown or CursorPosition would otherwise deadlock.
      std::lock_guard lock(mu_);
      handler = onPress_;
    }
    if (!handler) return false;
    handler(platform::MousePress{left, x, y, located});
    return true;
  }
  platform::PointerButtons ButtonsDown() override {
    std::lock_guard lock(mu_);
    ++buttonReads;
    return {left_, right_};
  }
  bool CursorPosition(int& x, int& y) override {
    std::lock_guard lock(mu_);
    // A failing read leaves x and y as the caller had them.
    if (cursorFails_) return false;
    x = x_;
    y = y_;
    return true;
  }
  std::function<void()> RunHotkeyLoop(std::vector<platform::HotkeyBinding> keys,
                                      std::function<void(int id)> onHotkey) override {
    // Nothing listens for real keys: the test fires a hotkey by calling hotkeyHandler with an id.
    // Stopping only counts and leaves the handler in place.
    hotkeyKeys = std::move(keys);
    hotkeyHandler = std::move(onHotkey);
    return [this] { ++hotkeyStops; };
  }
  std::string ScreenName() override { return ":42"; }
  void SetOnConnectionLost(std::function<void()> f) override { onConnectionLost = std::move(f); }
  std::function<void()> onConnectionLost;  // what the studio asked to be told when the display goes

  std::vector<platform::HotkeyBinding> hotkeyKeys;
  std::function<void(int)> hotkeyHandler;
  std::atomic<int> hotkeyStops{0};
  std::atomic<int> buttonReads{0};  // ButtonsDown calls: one per tracker tick
  bool reportsPresses = false;
  std::atomic<int> pressLoopStops{0};

 private:
  // The pointer goes into windows itself, so it is good only until that vector is changed.
  Win* find(platform::WindowHandle h) {
    for (auto& w : windows) {
      if (w.handle == h) return &w;
    }
    return nullptr;
  }
  std::mutex mu_;
  std::function<void(const platform::MousePress&)> onPress_;
  bool left_ = false, right_ = false, cursorFails_ = false;
  int x_ = 0, y_ = 0;
  std::optional<platform::CursorImage> cursorImage_;
};

// A clock the test moves by hand.
class FakeClock {
 public:
  // The count is milliseconds from the clock's epoch: it starts at 1000000, and after advance(250)
  // reads 1000250, or 1000.25 s. Time stands still between calls to advance.
  base::Clock::time_point now() const { return base::Clock::time_point(std::chrono::milliseconds(ms_.load())); }
  void advance(int ms) { ms_ += ms; }
  std::function<base::Clock::time_point()> func() {
    // The function reads the clock at each call, so it follows later advances, and the FakeClock
    // must outlive it.
    return [this] { return now(); };
  }

 private:
  std::atomic<long long> ms_{1000000};
};

}  // namespace korvel::testing
