// platform/x11_connection_loss.h: what the studio does when the X server goes
// away. Xlib's own answer, and the window toolkit's, is to end the process
// from whichever thread meets the loss first: a hotkey thread did, and the
// process aborted in its static destructors. Here the process's X IO error
// handler is ours: a connection of the desktop layer survives its loss (its
// calls return, its loops end) and reports it once, and the window's own
// connection ends the process only after the studio has finished what it was
// recording, with one line on standard error.
#pragma once

#include <functional>
#include <string>

typedef struct _XDisplay Display;

namespace korvel::platform {

// Makes the process's X IO error handler ours. Called again after a toolkit
// installed its own (GTK does when it opens its display); harmless to repeat.
void GuardX11Connections();

// A connection whose loss the process survives: Xlib returns from the call
// that met it, and `onLost` runs once, on a thread of its own. REQUIRES:
// GuardX11Connections() has run, and `d` is forgotten before it is closed.
void SurviveConnectionLoss(Display* d, std::function<void()> onLost);
void ForgetConnection(Display* d);
// Whether `d` has lost its server.
bool ConnectionLost(Display* d);

// The window's connection: its loss runs `finish` (on the thread that met the
// loss, which is left blocked), writes the line it answers on standard error
// and ends the process with status 1. Never a core, never an abort.
void EndProcessOnConnectionLoss(Display* d, std::function<std::string()> finish);

}  // namespace korvel::platform
