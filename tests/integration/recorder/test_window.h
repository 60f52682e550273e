// A plain X11 window made by the test on its private screen, so window listing
// and capture have something real to find.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace korvel::recorder::testwin {

class TestWindow {
 public:
  TestWindow(const std::string& display, const std::string& title, int x, int y, int w, int h,
             bool overrideRedirect = false) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) return;
    XSetWindowAttributes attrs{};
    attrs.override_redirect = overrideRedirect ? True : False;
    attrs.background_pixel = WhitePixel(dpy_, DefaultScreen(dpy_));
    win_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                         CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
    XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XStoreName(dpy_, win_, title.c_str());
    XSync(dpy_, False);
  }
  ~TestWindow() {
    if (!dpy_) return;
    XDestroyWindow(dpy_, win_);
    XCloseDisplay(dpy_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  bool ok() const { return dpy_ != nullptr; }
  Window id() const { return win_; }
  void map() {
    XMapRaised(dpy_, win_);
    XSync(dpy_, False);
  }
  void unmap() {
    XUnmapWindow(dpy_, win_);
    XSync(dpy_, False);
  }
  void setType(const char* type) {
    Atom t = XInternAtom(dpy_, type, False);
    XChangeProperty(dpy_, win_, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&t), 1);
    XSync(dpy_, False);
  }
  // Fills the window with one colour (0xRRGGBB on the 24-bit test screen).
  void paint(unsigned long rgb) {
    XSetWindowBackground(dpy_, win_, rgb);
    XClearWindow(dpy_, win_);
    XSync(dpy_, False);
  }
  // Reserves strips at the screen's edges as a docked bar does: 12 values
  // set _NET_WM_STRUT_PARTIAL (left, right, top, bottom, then the start and
  // end of each strip), 4 values the older _NET_WM_STRUT (whole edges).
  void reserveStrips(std::vector<long> values) {
    const char* name = values.size() == 12 ? "_NET_WM_STRUT_PARTIAL" : "_NET_WM_STRUT";
    XChangeProperty(dpy_, win_, XInternAtom(dpy_, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(values.data()), static_cast<int>(values.size()));
    XSync(dpy_, False);
  }
  // The ICCCM iconic state, as a window manager sets it on a minimised window.
  void markIconic() {
    long state[2] = {IconicState, 0};
    Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
    XChangeProperty(dpy_, win_, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
    XSync(dpy_, False);
  }

 private:
  Display* dpy_ = nullptr;
  Window win_ = 0;
};

}  // namespace korvel::recorder::testwin
