// platform/lean_webkit.h: the process settings that keep the window light.
// The window draws the page with WebKit's acceleration off, so neither GTK
// nor the WebKit side of this process needs OpenGL, yet loading Mesa's driver
// (and the LLVM it links, relocated privately in every process) cost about
// 17 MB here; and the page is a small document, for which JavaScriptCore's
// JIT compilers cost about 12 MB in the web process and saved nothing we could
// measure (docs/platform-notes.md). Call once, before GTK starts and while no
// other thread runs (it changes the environment): GTK's own switch for GL, no
// EGL vendor for this process (the web process, started later from the
// environment, still loads Mesa's EGL, which it needs), and the page's
// JavaScript interpreted. A value the user set for these stays.
#pragma once

namespace korvel::platform {

void KeepWebKitLean();

}  // namespace korvel::platform
