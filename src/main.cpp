// Process entry: builds the application object and runs the shell.
#include <cstdio>

#ifdef KORVEL_HAVE_APP
#include "app/main_entry.h"
#include <cstring>
// --automation: the window may be driven by WebKitWebDriver (page tests in
// the real engine); never on by default.
int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }
  return korvel::app::RunStudio(automation);
}
#else
int main() {
  std::puts("KORVEL Studio: the window arrives in a later build.");
  return 0;
}
#endif
