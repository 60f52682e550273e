// Records inside a Wayland session through the recorder's own service, as the
// studio would: one recording of about 5 s with a pause in the middle, during
// which the screen changes colour (red, then blue), and a second short one
// that starts from the restore token the first left in the settings (green
// on screen). Run by
// the Wayland recording test inside its headless desktop.
//
//   korvel_wayland_record_probe OUT_DIR
//
// A still recording follows: the screen turns yellow before it starts and
// does not change while it runs, paused in the middle (after the pause the
// cast has nothing new to send).
//
// Writes OUT_DIR/first.json, OUT_DIR/second.json and OUT_DIR/still.json (the
// recording results),
// OUT_DIR/tokens.txt (the restore token loaded and saved, one per line, in
// order); exit status 0 when these recordings finished. A third recording has
// its capture killed (SIGKILL) after about 3 s and is then abandoned: what
// it wrote stays in OUT_DIR/third.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "base/context.h"
#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "recorder/service.h"
#include "support/descendants.h"
#include "support/test_support.h"

using namespace korvel;

namespace {

std::string g_token;

void note(const std::string& out, const std::string& line) {
  std::ofstream(base::JoinPath(out, "tokens.txt"), std::ios::app) << line << "\n";
}

int fail(const std::string& what, const base::Error& e) {
  std::fprintf(stderr, "record_probe: %s: %s\n", what.c_str(), e.text().c_str());
  return 1;
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvel_wayland_record_probe OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  const auto ctx = base::Context::Background();

  recorder::ServiceConfig cfg;
  cfg.restoreTokens.load = [&] {
    note(out, "load " + g_token);
    return g_token;
  };
  cfg.restoreTokens.save = [&](const std::string& t) {
    note(out, "save " + t);
    g_token = t;
  };
  recorder::Service svc(cfg);
  recorder::Options opts;
  opts.fps = 30;

  const std::string first = base::JoinPath(out, "first");
  (void)base::MkdirAll(first);
  if (auto e = svc.Start(ctx, first, opts)) return fail("start", e);
  sleepFor(2.5);
  if (auto e = svc.Pause()) return fail("pause", e);
  // What the second segment must show: the background turned blue.
  auto bg = base::RunCombined(ctx, "swaymsg", {"output", "HEADLESS-1", "bg", "#0000ff", "solid_color"});
  if (!bg.ok()) return fail("swaymsg " + bg.value(), bg.error());
  sleepFor(1.0);
  if (auto e = svc.Resume(ctx)) return fail("resume", e);
  sleepFor(2.5);
  auto r1 = svc.StopAndFinalize(ctx);
  if (!r1.ok()) return fail("stop", r1.error());
  (void)base::WriteJsonFile(base::JoinPath(out, "first.json"), r1->toJson());

  const std::string second = base::JoinPath(out, "second");
  (void)base::MkdirAll(second);
  if (auto e = svc.Start(ctx, second, opts)) return fail("start again", e);
  // The wlroots portal sends a frame only when the screen changes.
  bg = base::RunCombined(ctx, "swaymsg", {"output", "HEADLESS-1", "bg", "#00ff00", "solid_color"});
  if (!bg.ok()) return fail("swaymsg " + bg.value(), bg.error());
  sleepFor(1.0);
  auto r2 = svc.StopAndFinalize(ctx);
  if (!r2.ok()) return fail("stop again", r2.error());
  (void)base::WriteJsonFile(base::JoinPath(out, "second.json"), r2->toJson());

  // A screen that does not change while it is recorded. The portal answers
  // a new connection with the changes since its last frame: the yellow
  // comes at the start, and after the pause nothing does.
  bg = base::RunCombined(ctx, "swaymsg", {"output", "HEADLESS-1", "bg", "#ffff00", "solid_color"});
  if (!bg.ok()) return fail("swaymsg " + bg.value(), bg.error());
  sleepFor(0.5);
  const std::string still = base::JoinPath(out, "still");
  (void)base::MkdirAll(still);
  if (auto e = svc.Start(ctx, still, opts)) return fail("start the still recording", e);
  sleepFor(2.0);
  if (auto e = svc.Pause()) return fail("pause the still recording", e);
  sleepFor(1.0);
  if (auto e = svc.Resume(ctx)) return fail("resume the still recording", e);
  sleepFor(2.0);
  auto r3 = svc.StopAndFinalize(ctx);
  if (!r3.ok()) return fail("stop the still recording", r3.error());
  (void)base::WriteJsonFile(base::JoinPath(out, "still.json"), r3->toJson());

  // A capture that dies keeps what it wrote.
  const std::string third = base::JoinPath(out, "third");
  (void)base::MkdirAll(third);
  if (auto e = svc.Start(ctx, third, opts)) return fail("start a third time", e);
  bg = base::RunCombined(ctx, "swaymsg", {"output", "HEADLESS-1", "bg", "#ffffff", "solid_color"});
  if (!bg.ok()) return fail("swaymsg " + bg.value(), bg.error());
  sleepFor(3.0);
  int killed = 0;
  for (int pid : testing::LivingDescendants()) {
    if (testing::ReadFileOrEmpty("/proc/" + std::to_string(pid) + "/comm") == "gst-launch-1.0\n") {
      killed += ::kill(pid, SIGKILL) == 0;
    }
  }
  if (killed != 1) return fail("kill the capture", base::Error("capturas encontradas: " + std::to_string(killed)));
  (void)svc.Stop();
  return 0;
}
