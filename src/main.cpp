// Process entry: builds the application object and runs the shell.
#include <cstdio>

#ifdef KORVEL_HAVE_APP
#include "app/main_entry.h"
int main(int argc, char** argv) { return korvel::app::RunStudio(argc, argv); }
#else
int main() {
  std::puts("KORVEL Studio: the window arrives in a later build.");
  return 0;
}
#endif
