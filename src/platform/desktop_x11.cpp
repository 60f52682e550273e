#include "platform/desktop_x11.h"

#include <X11/X.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/x11_connection_loss.h"

namespace korvel::platform {
namespace {

// X errors (a window closed between two calls, a key another client holds)
// must never end the process, which the default Xlib handler does. While one
// of our requests runs, a handler is installed that swallows errors of our
// own connections and passes every other display's errors on unchanged.
std::mutex g_trapMu;
std::mutex g_displaysMu;
std::set<Display*> g_ourDisplays;
XErrorHandler g_previousHandler = nullptr;

int trapHandler(Display* d, XErrorEvent* e) {
  {
    std::lock_guard lock(g_displaysMu);
    if (g_ourDisplays.count(d)) return 0;
  }
  return g_previousHandler ? g_previousHandler(d, e) : 0;
}

// Our connections survive the loss of their server: `onLost` tells the
// desktop, whose calls then answer "nothing there".
void registerDisplay(Display* d, bool add, std::function<void()> onLost = {}) {
  {
    std::lock_guard lock(g_displaysMu);
    if (add)
      g_ourDisplays.insert(d);
    else
      g_ourDisplays.erase(d);
  }
  if (add) {
    GuardX11Connections();
    SurviveConnectionLoss(d, std::move(onLost));
  } else {
    ForgetConnection(d);
  }
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* d) : d_(d), lock_(g_trapMu) { g_previousHandler = XSetErrorHandler(trapHandler); }
  ~ErrorTrap() {
    if (d_) XSync(d_, False);  // errors of our requests arrive before the handler goes
    XSetErrorHandler(g_previousHandler);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* d_;
  std::lock_guard<std::mutex> lock_;
};

std::string latin1ToUtf8(const unsigned char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Where a lost connection is reported: once, to the desktop's receiver, for
// every connection the desktop opened. Shared with the loops' threads, which
// may end after the desktop.
struct LossReport {
  std::atomic<bool> lost{false};
  std::mutex mu;
  std::function<void()> receiver;
  bool told = false;

  void report() {
    lost = true;
    std::function<void()> tell;
    {
      std::lock_guard lock(mu);
      if (told) return;
      told = true;
      tell = receiver;
    }
    if (tell) tell();
  }
  std::function<void()> reporter(std::shared_ptr<LossReport> self) {
    return [self] { self->report(); };
  }
};

}  // namespace

struct X11Desktop::Impl {
  std::string name;
  Display* dpy = nullptr;
  Window root = 0;
  Atom clientList = 0, clientListStacking = 0, wmName = 0, utf8String = 0, wmState = 0, wmStateHidden = 0,
       wmWindowType = 0, activeWindow = 0, supportingWmCheck = 0, icccmWmState = 0;
  std::vector<Atom> toolTypes;
  std::shared_ptr<LossReport> loss = std::make_shared<LossReport>();

  bool hasXFixes = false;  // the pointer's picture can be read

  // The connection, while its server is there.
  bool live() const { return dpy && !loss->lost; }

  // Starts a loop reading one kind of XInput 2 raw event on a connection of
  // its own (see the definition).
  std::function<void()> runRawLoop(std::vector<int> evtypes,
                                   std::function<void(Display*, int, const XIRawEvent&)> onEvent);

  // Hotkey loops started from this desktop; each is asked to end and joined
  // when the desktop goes, so none outlives the connection it was given.
  struct HotkeyThread {
    std::thread thread;
    std::function<void()> stop;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::mutex hotkeyMu;
  std::vector<HotkeyThread> hotkeyThreads;

  // Button-press loops; each is stopped and joined when the desktop goes, if
  // its owner has not done so (guarded by hotkeyMu).
  struct PressLoop;
  std::vector<std::shared_ptr<PressLoop>> pressLoops;

  // A property as a list of 32-bit items (longs, as Xlib hands them out).
  std::vector<unsigned long> listProperty(Window w, Atom prop, Atom type) {
    std::vector<unsigned long> out;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, prop, 0, 1 << 20, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data) {
      if (format == 32) {
        auto* items = reinterpret_cast<unsigned long*>(data);
        out.assign(items, items + count);
      }
      XFree(data);
    }
    return out;
  }

  bool hasWindowManager() {
    auto check = listProperty(root, supportingWmCheck, XA_WINDOW);
    return !check.empty() && check[0] != 0;
  }

  std::vector<WindowHandle> windows() {
    std::vector<WindowHandle> out;
    auto stacking = listProperty(root, clientListStacking, XA_WINDOW);
    if (!stacking.empty()) {
      out.assign(stacking.rbegin(), stacking.rend());  // bottom-to-top in the hint
      return out;
    }
    auto clients = listProperty(root, clientList, XA_WINDOW);
    if (!clients.empty()) {
      out.assign(clients.begin(), clients.end());
      return out;
    }
    Window rootRet = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(dpy, root, &rootRet, &parent, &children, &n) && children) {
      for (unsigned int i = n; i > 0; --i) out.push_back(children[i - 1]);  // topmost first
      XFree(children);
    }
    return out;
  }

  bool attributes(WindowHandle w, XWindowAttributes& a) {
    return XGetWindowAttributes(dpy, static_cast<Window>(w), &a) != 0;
  }

  bool minimized(WindowHandle w) {
    for (auto s : listProperty(static_cast<Window>(w), wmState, XA_ATOM)) {
      if (s == wmStateHidden) return true;
    }
    auto icccm = listProperty(static_cast<Window>(w), icccmWmState, icccmWmState);
    return !icccm.empty() && icccm[0] == IconicState;
  }

  std::string title(WindowHandle w) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(dpy, static_cast<Window>(w), wmName, 0, 1 << 16, False, utf8String, &actualType, &format,
                           &count, &after, &data) == Success &&
        data) {
      if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (!out.empty()) return out;
    }
    XTextProperty prop{};
    if (XGetWMName(dpy, static_cast<Window>(w), &prop) && prop.value) {
      if (prop.encoding == XA_STRING) {
        out = latin1ToUtf8(prop.value, prop.nitems);
      } else {
        char** list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(dpy, &prop, &list, &n) >= Success && list) {
          if (n > 0 && list[0]) out = list[0];
          XFreeStringList(list);
        } else {
          out.assign(reinterpret_cast<char*>(prop.value), prop.nitems);
        }
      }
      XFree(prop.value);
    }
    return out;
  }

  void sendActivate(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = activeWindow;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // a request on the user's behalf, like a pager's
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }
};

// A loop reading raw button presses on a connection of its own, woken by a
// socket when it is asked to end.
struct X11Desktop::Impl::PressLoop {
  std::thread thread;
  int wakeFd = -1;  // our end of the socket pair
  std::mutex mu;
  bool stopped = false;

  void stop() {
    std::lock_guard lock(mu);
    if (stopped) return;
    stopped = true;
    char byte = 'q';
    [[maybe_unused]] ssize_t ignored = ::send(wakeFd, &byte, 1, MSG_NOSIGNAL);
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();
    } else if (thread.joinable()) {
      thread.join();
    }
    ::close(wakeFd);
  }
};

X11Desktop::X11Desktop(std::string displayName) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::move(displayName);
  const char* name = impl_->name.empty() ? nullptr : impl_->name.c_str();
  if (impl_->name.empty() && !std::getenv("DISPLAY")) return;
  impl_->dpy = XOpenDisplay(name);
  if (!impl_->live()) return;
  registerDisplay(impl_->dpy, true, impl_->loss->reporter(impl_->loss));
  Display* d = impl_->dpy;
  impl_->root = DefaultRootWindow(d);
  auto atom = [d](const char* n) { return XInternAtom(d, n, False); };
  impl_->clientList = atom("_NET_CLIENT_LIST");
  impl_->clientListStacking = atom("_NET_CLIENT_LIST_STACKING");
  impl_->wmName = atom("_NET_WM_NAME");
  impl_->utf8String = atom("UTF8_STRING");
  impl_->wmState = atom("_NET_WM_STATE");
  impl_->wmStateHidden = atom("_NET_WM_STATE_HIDDEN");
  impl_->wmWindowType = atom("_NET_WM_WINDOW_TYPE");
  impl_->activeWindow = atom("_NET_ACTIVE_WINDOW");
  impl_->supportingWmCheck = atom("_NET_SUPPORTING_WM_CHECK");
  impl_->icccmWmState = atom("WM_STATE");
  int fixesEvent = 0, fixesError = 0;
  impl_->hasXFixes = XFixesQueryExtension(d, &fixesEvent, &fixesError);
  for (const char* t : {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
                        "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_NOTIFICATION"}) {
    impl_->toolTypes.push_back(atom(t));
  }
}

X11Desktop::~X11Desktop() {
  {
    std::lock_guard lock(impl_->loss->mu);
    impl_->loss->receiver = nullptr;
  }
  std::vector<Impl::HotkeyThread> loops;
  std::vector<std::shared_ptr<Impl::PressLoop>> pressLoops;
  {
    std::lock_guard lock(impl_->hotkeyMu);
    loops.swap(impl_->hotkeyThreads);
    pressLoops.swap(impl_->pressLoops);
  }
  for (auto& p : pressLoops) p->stop();
  for (auto& l : loops) {
    l.stop();
    // A desktop that goes on one of its own loops' threads (the process
    // ending from there) lets that thread finish by itself.
    if (l.thread.get_id() == std::this_thread::get_id()) {
      l.thread.detach();
    } else if (l.thread.joinable()) {
      l.thread.join();
    }
  }
  if (impl_->dpy) {
    XCloseDisplay(impl_->dpy);
    registerDisplay(impl_->dpy, false);  // after: closing a lost connection meets the loss again
  }
}

void X11Desktop::SetOnConnectionLost(std::function<void()> onLost) {
  std::lock_guard lock(impl_->loss->mu);
  impl_->loss->receiver = std::move(onLost);
}

bool X11Desktop::connected() const { return impl_->dpy != nullptr; }

std::vector<WindowHandle> X11Desktop::TopLevelWindows() {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return {};
  ErrorTrap trap(impl_->dpy);
  return impl_->windows();
}

bool X11Desktop::IsVisible(WindowHandle w) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return false;
  ErrorTrap trap(impl_->dpy);
  XWindowAttributes a{};
  if (!impl_->attributes(w, a)) return false;
  return a.map_state == IsViewable || impl_->minimized(w);
}

bool X11Desktop::IsToolWindow(WindowHandle w) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return false;
  ErrorTrap trap(impl_->dpy);
  for (auto t : impl_->listProperty(static_cast<Window>(w), impl_->wmWindowType, XA_ATOM)) {
    if (std::find(impl_->toolTypes.begin(), impl_->toolTypes.end(), t) != impl_->toolTypes.end()) return true;
  }
  // Without a window manager, pop-ups (menus, tooltips) bypass it by override-redirect.
  XWindowAttributes a{};
  return impl_->attributes(w, a) && a.override_redirect;
}

bool X11Desktop::IsMinimized(WindowHandle w) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return false;
  ErrorTrap trap(impl_->dpy);
  return impl_->minimized(w);
}

std::string X11Desktop::WindowTitle(WindowHandle w) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return {};
  ErrorTrap trap(impl_->dpy);
  return impl_->title(w);
}

void X11Desktop::Restore(WindowHandle w) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return;
  ErrorTrap trap(impl_->dpy);
  // Mapping an iconic window is how ICCCM asks for it back; the window manager
  // also honours an activation request.
  XMapWindow(impl_->dpy, static_cast<Window>(w));
  if (impl_->hasWindowManager()) impl_->sendActivate(static_cast<Window>(w));
}

void X11Desktop::BringToFront(WindowHandle w) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return;
  ErrorTrap trap(impl_->dpy);
  if (impl_->hasWindowManager()) {
    impl_->sendActivate(static_cast<Window>(w));
  } else {
    XRaiseWindow(impl_->dpy, static_cast<Window>(w));
    XSetInputFocus(impl_->dpy, static_cast<Window>(w), RevertToParent, CurrentTime);
  }
}

bool X11Desktop::GetWindowRect(WindowHandle w, WindowRect& out) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return false;
  ErrorTrap trap(impl_->dpy);
  XWindowAttributes a{};
  if (!impl_->attributes(w, a)) return false;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(impl_->dpy, static_cast<Window>(w), impl_->root, 0, 0, &x, &y, &child)) return false;
  out = WindowRect{x, y, x + a.width, y + a.height};
  return true;
}

std::optional<WindowHandle> X11Desktop::FindWindowByTitle(const std::string& title) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return std::nullopt;
  ErrorTrap trap(impl_->dpy);
  for (auto w : impl_->windows()) {
    if (impl_->title(w) == title) return w;
  }
  return std::nullopt;
}

ScreenSize X11Desktop::PrimaryScreenSize() {
  std::lock_guard lock(mu_);
  if (!impl_->dpy) return {};  // read from what the connection keeps: known after a loss too
  int screen = DefaultScreen(impl_->dpy);
  return ScreenSize{DisplayWidth(impl_->dpy, screen), DisplayHeight(impl_->dpy, screen)};
}

// X11 has no way to keep one window out of another client's screen grab,
// and cutting the recorded area around the studio would lose the user's
// screen: nothing is done here (see desktop.h).
void X11Desktop::SetCaptureExcluded(WindowHandle, bool) {}

PointerButtons X11Desktop::ButtonsDown() {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return {};
  ErrorTrap trap(impl_->dpy);
  Window rootRet = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(impl_->dpy, impl_->root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask)) return {};
  return PointerButtons{(mask & Button1Mask) != 0, (mask & Button3Mask) != 0};
}

bool X11Desktop::CursorPosition(int& x, int& y) {
  std::lock_guard lock(mu_);
  if (!impl_->live()) return false;
  ErrorTrap trap(impl_->dpy);
  Window rootRet = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(impl_->dpy, impl_->root, &rootRet, &child, &rx, &ry, &wx, &wy, &mask)) return false;
  x = rx;
  y = ry;
  return true;
}

namespace {

unsigned int numLockMask(Display* d) {
  unsigned int mask = 0;
  KeyCode numLock = XKeysymToKeycode(d, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(d);
  if (!map) return Mod2Mask;
  for (int mod = 0; mod < 8; ++mod) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      if (numLock != 0 && map->modifiermap[mod * map->max_keypermod + k] == numLock) mask = 1u << mod;
    }
  }
  XFreeModifiermap(map);
  return mask ? mask : Mod2Mask;
}

// The hotkey thread: its own connection, its grabs and its event loop, woken
// by a socket when the owner asks it to end.
void hotkeyLoop(std::string displayName, std::vector<HotkeyBinding> keys, std::function<void(int)> onHotkey, int wakeFd,
                std::shared_ptr<std::atomic<bool>> ended, std::function<void()> onLost) {
  Display* d = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!d) {
    ::close(wakeFd);
    *ended = true;
    return;
  }
  registerDisplay(d, true, std::move(onLost));
  Window root = DefaultRootWindow(d);
  const unsigned int num = numLockMask(d);
  // Caps Lock and Num Lock change the modifier state, so each lock combination
  // is grabbed too, or a lit Num Lock would silence the keys.
  const unsigned int variants[] = {0, LockMask, num, LockMask | num};
  std::vector<std::pair<KeyCode, int>> codes;
  {
    ErrorTrap trap(d);
    for (const auto& k : keys) {
      KeyCode code = XKeysymToKeycode(d, k.key == HotkeyKey::F9 ? XK_F9 : XK_F10);
      if (code == 0) continue;
      codes.emplace_back(code, k.id);
      for (unsigned int m : variants) XGrabKey(d, code, m, root, False, GrabModeAsync, GrabModeAsync);
    }
  }
  for (;;) {
    while (XPending(d) > 0) {
      XEvent ev{};
      XNextEvent(d, &ev);
      if (ev.type != KeyPress) continue;
      for (const auto& [code, id] : codes) {
        if (ev.xkey.keycode == code && onHotkey) onHotkey(id);
      }
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (fds[1].revents != 0)) break;
    if (fds[0].revents & (POLLERR | POLLHUP)) break;
  }
  {
    ErrorTrap trap(d);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
      for (unsigned int m : variants) XUngrabKey(d, it->first, m, root);
    }
  }
  XCloseDisplay(d);
  registerDisplay(d, false);  // after: closing a lost connection meets the loss again
  ::close(wakeFd);
  *ended = true;
}

}  // namespace

namespace {

// Reads XInput 2 raw events of the root window until woken through `wakeFd`;
// `onEvent` sees each one with the display, to ask what it needs.
using RawHandler = std::function<void(Display*, int evtype, const XIRawEvent&)>;

void rawEventLoop(Display* d, int xiOpcode, RawHandler onEvent, int wakeFd) {
  for (;;) {
    while (XPending(d) > 0) {
      XEvent ev{};
      XNextEvent(d, &ev);
      XGenericEventCookie* cookie = &ev.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != xiOpcode || !XGetEventData(d, cookie)) continue;
      const XIRawEvent raw = *static_cast<XIRawEvent*>(cookie->data);
      const int evtype = cookie->evtype;
      XFreeEventData(d, cookie);
      onEvent(d, evtype, raw);
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents != 0) break;
    if (fds[0].revents & (POLLERR | POLLHUP)) break;
  }
  XCloseDisplay(d);
  registerDisplay(d, false);  // after: closing a lost connection meets the loss again
  ::close(wakeFd);
}

// Keys that only modify others; pressed alone they are not reported.
bool isModifierKey(KeySym sym) {
  return (sym >= XK_Shift_L && sym <= XK_Hyper_R) || sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift ||
         sym == XK_Mode_switch || sym == XK_Num_Lock;
}

}  // namespace

// Raw events reach a root-window client whoever grabs the pointer or the
// keyboard (XInput 2.1 and later), from the master devices only: every
// physical or XTEST device reports through them, so each event arrives once.
std::function<void()> X11Desktop::Impl::runRawLoop(std::vector<int> evtypes,
                                                   std::function<void(Display*, int, const XIRawEvent&)> onEvent) {
  if (!live()) return {};
  Display* d = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!d) return {};
  registerDisplay(d, true, loss->reporter(loss));
  auto fail = [d]() -> std::function<void()> {
    XCloseDisplay(d);
    registerDisplay(d, false);  // after: closing a lost connection meets the loss again
    return {};
  };
  int opcode = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &firstEvent, &firstError)) return fail();
  int major = 2, minor = 2;
  if (XIQueryVersion(d, &major, &minor) != Success || (major == 2 && minor < 1)) return fail();
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  for (int evtype : evtypes) XISetMask(bits, evtype);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
  {
    ErrorTrap trap(d);
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  }
  int fds[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return fail();
  auto loop = std::make_shared<PressLoop>();
  loop->wakeFd = fds[1];
  loop->thread = std::thread(rawEventLoop, d, opcode, std::move(onEvent), fds[0]);
  {
    std::lock_guard lock(hotkeyMu);
    std::erase_if(pressLoops, [](const std::shared_ptr<PressLoop>& l) {
      std::lock_guard stopLock(l->mu);
      return l->stopped;
    });
    pressLoops.push_back(loop);
  }
  return [loop] { loop->stop(); };
}

std::function<void()> X11Desktop::RunMousePressLoop(std::function<void(const MousePress&)> onPress) {
  return impl_->runRawLoop(
      {XI_RawButtonPress}, [onPress = std::move(onPress)](Display* d, int evtype, const XIRawEvent& raw) {
        // The device's own buttons, before any left-handed remapping: 1 is the
        // left button, 3 the right one; the middle button and the wheel are not clicks.
        if (evtype != XI_RawButtonPress || (raw.detail != 1 && raw.detail != 3)) return;
        MousePress press;
        press.left = raw.detail == 1;
        Window rootRet = 0, child = 0;
        int wx = 0, wy = 0;
        unsigned int mask = 0;
        press.located = XQueryPointer(d, DefaultRootWindow(d), &rootRet, &child, &press.x, &press.y, &wx, &wy, &mask);
        if (onPress) onPress(press);
      });
}

std::function<void()> X11Desktop::RunKeyStrokeLoop(std::function<void(const KeyStroke&)> onKey) {
  // Raw events carry no modifier state, and asking the server for it after
  // the press can be too late (a quick Ctrl+S is released by then): the
  // modifiers held are followed from the key events themselves, in order.
  struct Held {
    int ctrl = 0, shift = 0, alt = 0, super = 0;
    int* of(KeySym sym) {
      switch (sym) {
        case XK_Control_L:
        case XK_Control_R:
          return &ctrl;
        case XK_Shift_L:
        case XK_Shift_R:
          return &shift;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
          return &alt;
        case XK_Super_L:
        case XK_Super_R:
        case XK_Hyper_L:
        case XK_Hyper_R:
          return &super;
        default:
          return nullptr;
      }
    }
  };
  auto held = std::make_shared<Held>();
  return impl_->runRawLoop({XI_RawKeyPress, XI_RawKeyRelease},
                           [onKey = std::move(onKey), held](Display* d, int evtype, const XIRawEvent& raw) {
                             const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(raw.detail), 0, 0);
                             if (sym == NoSymbol) return;
                             if (int* count = held->of(sym)) {
                               *count = std::max(0, *count + (evtype == XI_RawKeyPress ? 1 : -1));
                               return;
                             }
                             if (evtype != XI_RawKeyPress || isModifierKey(sym)) return;
                             const char* name = XKeysymToString(sym);
                             if (!name) return;
                             KeyStroke key;
                             key.key = name;
                             key.ctrl = held->ctrl > 0;
                             key.shift = held->shift > 0;
                             key.alt = held->alt > 0;
                             key.super = held->super > 0;
                             if (onKey) onKey(key);
                           });
}

std::optional<CursorImage> X11Desktop::CurrentCursor() {
  std::lock_guard lock(mu_);
  if (!impl_->live() || !impl_->hasXFixes) return std::nullopt;
  XFixesCursorImage* img = XFixesGetCursorImage(impl_->dpy);
  if (!img) return std::nullopt;
  CursorImage out;
  out.serial = img->cursor_serial;
  out.width = img->width;
  out.height = img->height;
  out.hot_x = img->xhot;
  out.hot_y = img->yhot;
  out.argb.resize(static_cast<size_t>(img->width) * img->height);
  // Xlib hands the pixels out as longs, one 32-bit pixel in each.
  for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = static_cast<uint32_t>(img->pixels[i]);
  XFree(img);
  return out;
}

std::function<void()> X11Desktop::RunHotkeyLoop(std::vector<HotkeyBinding> keys, std::function<void(int id)> onHotkey) {
  int fds[2] = {-1, -1};
  // A socket rather than a pipe: waking a loop that already ended must not raise SIGPIPE.
  if (!impl_->live() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return [] {};
  auto writeFd = std::make_shared<std::atomic<int>>(fds[1]);
  std::function<void()> stop = [writeFd] {
    int fd = writeFd->exchange(-1);
    if (fd < 0) return;
    char byte = 'q';
    [[maybe_unused]] ssize_t ignored = ::send(fd, &byte, 1, MSG_NOSIGNAL);
    ::close(fd);
  };
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(impl_->hotkeyMu);
  // Loops that have ended since the last start are joined now.
  std::erase_if(impl_->hotkeyThreads, [](Impl::HotkeyThread& t) {
    if (!*t.ended) return false;
    t.thread.join();
    return true;
  });
  impl_->hotkeyThreads.push_back({std::thread(hotkeyLoop, impl_->name, std::move(keys), std::move(onHotkey), fds[0],
                                              ended, impl_->loss->reporter(impl_->loss)),
                                  stop, ended});
  return stop;
}

std::string X11Desktop::ScreenName() {
  std::lock_guard lock(mu_);
  if (impl_->dpy) return DisplayString(impl_->dpy);
  if (!impl_->name.empty()) return impl_->name;
  const char* env = std::getenv("DISPLAY");
  return env ? env : ":0";
}

Desktop& SystemDesktop() {
  static X11Desktop desktop;
  return desktop;
}

}  // namespace korvel::platform
