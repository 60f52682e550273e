// Process entry: builds the application object and runs the shell.
#include "app/main_entry.h"

int main(int argc, char** argv) { return korvel::app::RunStudio(argc, argv); }
