// app/main_entry.h: the process entry. Builds the application, picks the
// window shell when a display opens (the headless shell otherwise) and runs
// it; a shell that cannot start is the one message written before the process
// ends with a failure status.
#pragma once

namespace korvel::app {

// `allow_automation`: the window answers WebDriver sessions (tests only).
int RunStudio(bool allow_automation = false);

}  // namespace korvel::app
