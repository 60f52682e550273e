// platform/desktop_x11.h: the Desktop on an X11 display, through Xlib and the
// EWMH window-manager hints, XInput 2 for button presses (with plain X11 as the fall-back when no window
// manager runs, as under a bare Xvfb).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/desktop.h"

namespace korvel::platform {

class X11Desktop : public Desktop {
 public:
  // Opens `displayName` ("" for $DISPLAY). Without a display every call
  // answers "nothing there" (no windows, a 0 by 0 screen, no pointer).
  explicit X11Desktop(std::string displayName = "");
  ~X11Desktop() override;
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  bool connected() const;

  std::vector<WindowHandle> TopLevelWindows() override;
  bool IsVisible(WindowHandle w) override;
  bool IsToolWindow(WindowHandle w) override;
  bool IsMinimized(WindowHandle w) override;
  std::string WindowTitle(WindowHandle w) override;
  void Restore(WindowHandle w) override;
  void BringToFront(WindowHandle w) override;
  bool GetWindowRect(WindowHandle w, WindowRect& out) override;
  std::optional<WindowHandle> FindWindowByTitle(const std::string& title) override;
  ScreenSize PrimaryScreenSize() override;
  void SetCaptureExcluded(WindowHandle w, bool excluded) override;
  PointerButtons ButtonsDown() override;
  bool CursorPosition(int& x, int& y) override;
  // XInput 2 raw button events selected on the root window: they arrive for
  // every press, whichever client holds the pointer, also for XTEST input.
  std::function<void()> RunMousePressLoop(std::function<void(const MousePress&)> onPress) override;
  std::function<void()> RunHotkeyLoop(std::vector<HotkeyBinding> keys, std::function<void(int id)> onHotkey) override;
  std::function<void()> RunKeyStrokeLoop(std::function<void(const KeyStroke&)> onKey) override;
  std::optional<CursorImage> CurrentCursor() override;
  std::string ScreenName() override;
  // Every connection of the desktop (its own, the hotkey and press loops') reports its server's loss here.
  void SetOnConnectionLost(std::function<void()> onLost) override;

  struct Impl;

 private:
  std::mutex mu_;  // one Xlib connection, used by one caller at a time
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::platform
