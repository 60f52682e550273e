// platform/desktop.h: the desktop services the recorder needs from the window
// system: top-level windows and their state, focus, geometry, the screen size,
// the pointer, and global hotkeys. Kept small and literal on purpose; which
// window is listable, how a rectangle is clipped or a click filtered is decided
// by the recorder against this interface, so it can be tested with a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::platform {

using WindowHandle = uint64_t;

// A window rectangle in screen pixels, as the window system reports it.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Width and height of the primary screen; 0 when unknown.
struct ScreenSize {
  int width = 0;
  int height = 0;
};

// Mouse button state read in one call.
struct PointerButtons {
  bool left = false;
  bool right = false;
};

// One press of a mouse button, with the pointer's screen position read when
// the press arrived.
struct MousePress {
  bool left = true;  // false: the right button
  int x = 0;
  int y = 0;
  bool located = true;  // false when the position could not be read
};

// One key press anywhere on the desktop: the key by its X keysym name at the
// base level ("p", "Return", "F5", "comma"), with the modifiers held when it
// arrived. Modifier keys pressed on their own are not reported.
struct KeyStroke {
  std::string key;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
};

// The pointer's picture as the window system draws it: `serial` changes with
// the picture, the hot spot is the pixel that points; pixels are ARGB with
// the colour premultiplied by alpha, rows top to bottom.
struct CursorImage {
  uint64_t serial = 0;
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<uint32_t> argb;
};

enum class HotkeyKey { F9, F10 };

struct HotkeyBinding {
  int id = 0;
  HotkeyKey key = HotkeyKey::F9;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Top-level windows in the system's order (topmost first where known).
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  // Shown on screen, or minimised (a minimised window still counts as shown).
  virtual bool IsVisible(WindowHandle w) = 0;
  // Utility, toolbar, menu, dock, splash or notification windows.
  virtual bool IsToolWindow(WindowHandle w) = 0;
  virtual bool IsMinimized(WindowHandle w) = 0;
  // The title as stored ("" when none or when the window is gone).
  virtual std::string WindowTitle(WindowHandle w) = 0;
  virtual void Restore(WindowHandle w) = 0;
  virtual void BringToFront(WindowHandle w) = 0;
  // False when the window is gone.
  virtual bool GetWindowRect(WindowHandle w, WindowRect& out) = 0;
  // The first top-level window whose title is exactly `title`.
  virtual std::optional<WindowHandle> FindWindowByTitle(const std::string& title) = 0;
  virtual ScreenSize PrimaryScreenSize() = 0;
  // Keeps a window out of screen capture where the system can (Windows'
  // display affinity). X11 cannot: there the call does nothing, the recording
  // keeps the whole screen and the studio's controls leave the recorded area
  // instead (the status area, the window hidden).
  virtual void SetCaptureExcluded(WindowHandle w, bool excluded) = 0;

  virtual PointerButtons ButtonsDown() = 0;
  // False when the position cannot be read.
  virtual bool CursorPosition(int& x, int& y) = 0;

  // Reports every press of the left or right button anywhere on the screen,
  // however short, on a thread of its own with its own connection. The
  // returned operation ends the loop and waits for it: once it returns,
  // `onPress` is not running and never runs again (so it must not be called
  // from `onPress`). Answers an empty function when the system cannot report
  // presses; the caller then polls ButtonsDown.
  virtual std::function<void()> RunMousePressLoop(std::function<void(const MousePress&)> onPress) = 0;

  // Registers the keys (no modifiers) on a thread of their own that runs its
  // own event loop, and calls `onHotkey` with the binding's id on that thread
  // for every press, key repeats included. A key another program holds is not
  // reported. The returned operation asks the loop to end; it does not wait
  // (a desktop ends and joins every loop it started when it goes).
  virtual std::function<void()> RunHotkeyLoop(std::vector<HotkeyBinding> keys,
                                              std::function<void(int id)> onHotkey) = 0;

  // Reports every key press anywhere on the screen, like RunMousePressLoop
  // (its own thread and connection; the returned operation ends the loop and
  // waits for it). Answers an empty function when the system cannot report
  // keys.
  virtual std::function<void()> RunKeyStrokeLoop(std::function<void(const KeyStroke&)> /*onKey*/) { return {}; }
  // The pointer's picture now; none where the system cannot tell.
  virtual std::optional<CursorImage> CurrentCursor() { return std::nullopt; }
  // The screen as a capture source names it (":0" on X11).
  virtual std::string ScreenName() = 0;

  // Called once, on a thread of its own, when the connection to the window
  // system is lost (the X server ended): from then on every call answers
  // "nothing there" and the hotkey and press loops have ended. The process
  // goes on; what it does about the loss is the receiver's choice.
  virtual void SetOnConnectionLost(std::function<void()> onLost) = 0;
};

// The desktop of this session, opened on first use and kept for the process.
Desktop& SystemDesktop();

}  // namespace korvel::platform
