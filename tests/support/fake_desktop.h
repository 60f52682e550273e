// A desktop with one screen and no windows, whose global keys are pressed by
// the test: it keeps the handler of the registered hotkeys so a test can press
// F9 or F10 as the window system would, and counts the releases.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace korvel::testing {

class FakeDesktop : public platform::Desktop {
 public:
  explicit FakeDesktop(std::string screen = ":0", int width = 0, int height = 0)
      : screen_(std::move(screen)), width_(width), height_(height) {}

  std::vector<platform::WindowHandle> TopLevelWindows() override { return {}; }
  bool IsVisible(platform::WindowHandle) override { return false; }
  bool IsToolWindow(platform::WindowHandle) override { return false; }
  bool IsMinimized(platform::WindowHandle) override { return false; }
  std::string WindowTitle(platform::WindowHandle) override { return ""; }
  void Restore(platform::WindowHandle) override {}
  void BringToFront(platform::WindowHandle) override {}
  bool GetWindowRect(platform::WindowHandle, platform::WindowRect&) override { return false; }
  std::optional<platform::WindowHandle> FindWindowByTitle(const std::string&) override { return std::nullopt; }
  platform::ScreenSize PrimaryScreenSize() override { return {width_, height_}; }
  void SetCaptureExcluded(platform::WindowHandle, bool) override {}
  std::function<void()> RunMousePressLoop(std::function<void(const platform::MousePress&)>) override { return {}; }
  platform::PointerButtons ButtonsDown() override { return {}; }
  bool CursorPosition(int&, int&) override { return false; }
  std::string ScreenName() override { return screen_; }
  void SetOnConnectionLost(std::function<void()> f) override { onConnectionLost = std::move(f); }
  std::function<void()> onConnectionLost;  // what the studio asked to be told when the display goes

  std::function<void()> RunHotkeyLoop(std::vector<platform::HotkeyBinding> keys,
                                      std::function<void(int id)> onHotkey) override {
    std::lock_guard<std::mutex> lock(mu_);
    keys_ = std::move(keys);
    onHotkey_ = std::move(onHotkey);
    return [this] {
      std::lock_guard<std::mutex> lock(mu_);
      onHotkey_ = nullptr;
      ++released_;
    };
  }

  // Presses the key of binding `id`; false when no keys are registered.
  bool press(int id) {
    std::function<void(int)> handler;
    {
      std::lock_guard<std::mutex> lock(mu_);
      handler = onHotkey_;
    }
    if (!handler) return false;
    handler(id);
    return true;
  }
  bool registered() {
    std::lock_guard<std::mutex> lock(mu_);
    return static_cast<bool>(onHotkey_);
  }
  int released() {
    std::lock_guard<std::mutex> lock(mu_);
    return released_;
  }
  std::vector<platform::HotkeyBinding> keys() {
    std::lock_guard<std::mutex> lock(mu_);
    return keys_;
  }

 private:
  std::string screen_;
  int width_, height_;
  std::mutex mu_;
  std::function<void(int)> onHotkey_;
  std::vector<platform::HotkeyBinding> keys_;
  int released_ = 0;
};

}  // namespace korvel::testing
