#include "platform/lean_webkit.h"

#include <EGL/egl.h>

#include <cstdlib>
#include <string>

namespace korvel::platform {

void KeepWebKitLean() {
  static bool done = false;
  if (done) return;
  done = true;
  // Read by GDK when it starts: no GL context, no GL visuals probed.
  setenv("GDK_GL", "disable", 0);
  // Read by JavaScriptCore in the web process.
  setenv("JSC_useJIT", "0", 0);
  // libglvnd loads its EGL vendors once, at the first EGL call, from this
  // list when it is set: with none, this process's EGL stays empty for good.
  // The previous value comes back at once, so the web process loads Mesa's.
  const char* name = "__EGL_VENDOR_LIBRARY_FILENAMES";
  const char* before = std::getenv(name);
  const std::string saved = before ? before : "";
  setenv(name, "/nonexistent", 1);
  eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (before)
    setenv(name, saved.c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace korvel::platform
