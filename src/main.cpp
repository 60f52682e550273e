// Process entry: builds the application object and runs the shell.
#include <cstdio>

#ifdef KORVEL_HAVE_APP
#include "app/main_entry.h"
int main() { return korvel::app::RunStudio(); }
#else
int main() {
  std::puts("KORVEL Studio: the window arrives in a later build.");
  return 0;
}
#endif
