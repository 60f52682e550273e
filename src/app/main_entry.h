// app/main_entry.h: the process entry. Reads the few command-line options
// (--help, --version, --demo-cloud, and --automation when WebKitWebDriver starts it), makes sure one studio runs per user,
// builds the application, picks the window shell when a display opens (the
// headless shell otherwise) and runs it; a shell that cannot start is the one
// message written before the process ends with a failure status.
#pragma once

namespace korvel::app {

// Exit status: 0 after a normal close, --help, --version or a second start
// that raised the first window; 2 for a wrong option; 1 when the studio cannot run.
int RunStudio(int argc, char** argv);

}  // namespace korvel::app
