// A stand-in for the studio in the crash tests: the real application on the
// X screen given as its argument starts a recording, prints the project
// folder and waits to be killed.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "api/client.h"
#include "app/app.h"
#include "app/texts.h"
#include "config/store.h"
#include "platform/desktop_x11.h"
#include "platform/token_safe.h"
#include "recorder/service.h"
#include "render/assembler.h"

int main(int argc, char** argv) {
  using namespace korvel;
  if (argc < 2) return 2;
  platform::X11Desktop desktop(argv[1]);
  recorder::ServiceConfig cfg;
  cfg.desktop = &desktop;
  app::AppEffects effects;
  effects.desktop = &desktop;
  app::AppParts parts =
      app::AppParts::Wire(app::AppServices::Wire(platform::NewSettingsStore(), std::make_shared<api::Client>(),
                                                 std::make_shared<recorder::Service>(cfg), effects.desktop),
                          effects);
  app::App studio(parts);
  studio.startup(base::Context::Background());
  recorder::Options o;
  o.fps = 15;
  o.track_clicks = true;
  auto dir = parts.recording->StartRecording(o);
  if (!dir.ok()) {
    std::fprintf(stderr, "%s\n", dir.error().text().c_str());
    return 1;
  }
  std::printf("%s\n", dir->c_str());
  std::fflush(stdout);
  for (;;) ::pause();
}
