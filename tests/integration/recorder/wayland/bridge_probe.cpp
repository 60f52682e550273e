// Records inside a Wayland session the way the page does it: the studio's
// application behind the real bridge, driven over loopback HTTP with the
// page's calls (ListMediaDevices, StartRecording with the page's options,
// PauseRecording, ResumeRecording, StopRecording). Sound comes from
// PipeWire's pulse server: two null sinks, each fed a steady tone (440 Hz the
// system sound, 880 Hz the one whose monitor stands for a microphone), picked
// by the names the device list shows. The screen is red, turns blue during
// the pause. Run by the Wayland recording test inside its headless desktop.
//
//   korvel_wayland_bridge_probe OUT_DIR
//
// Writes OUT_DIR/devices.json (the device list the page got) and
// OUT_DIR/bridge.json (StopRecording's answer); exit status 0 when the
// recording finished. The studio's home is OUT_DIR/home.
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/app.h"
#include "base/context.h"
#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "platform/bridge_server.h"
#include "support/fake_shell.h"
#include "support/platform_bridge_client.h"

using namespace korvel;

namespace {

int fail(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "bridge_probe: %s: %s\n", what.c_str(), why.c_str());
  return 1;
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A null sink named `name`, shown as `description`, and a tone of `hz` played into it.
base::Result<std::unique_ptr<base::Process>> toneInto(const std::string& name, const std::string& description, int hz) {
  const auto ctx = base::Context::Background();
  auto loaded = base::RunCombined(
      ctx, "pactl",
      {"load-module", "module-null-sink", "sink_name=" + name, "sink_properties=device.description=" + description});
  if (!loaded.ok()) return base::Errorf("pactl: %w (%s)", loaded.error(), loaded.value());
  base::ProcessOptions o;
  o.capture_output = false;
  return base::Process::Start(
      ctx, "ffmpeg",
      {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
       "sine=frequency=" + std::to_string(hz) + ":sample_rate=48000", "-f", "pulse", "-device", name, "tono"},
      o);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvel_wayland_bridge_probe OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string home = base::JoinPath(out, "home");
  (void)base::MkdirAll(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", base::JoinPath(home, ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", base::JoinPath(home, ".local/share").c_str(), 1);

  auto system = toneInto("korvel_system", "Sonido-de-prueba", 440);
  if (!system.ok()) return fail("system tone", system.error().text());
  auto voice = toneInto("korvel_voice", "Voz-de-prueba", 880);
  if (!voice.ok()) return fail("voice tone", voice.error().text());

  auto app = app::NewApp();
  testing::FakeShell shell;
  app->setShell(&shell);
  app->startup(base::Context::Background());
  platform::BridgeConfig config;
  config.methods = app->Methods();
  platform::BridgeServer server(std::move(config));
  auto launch = server.Start();
  if (!launch.ok()) return fail("bridge", launch.error().text());
  testing::BridgeClient bridge(launch.value());
  if (!bridge.Launch()) return fail("bridge", "no session cookie");

  auto call = [&](const std::string& method, const base::Json& args, base::Json& result) -> std::string {
    const base::Json answer = bridge.Call(method, args);
    if (answer.is_null()) return "no answer";
    if (answer.contains("error")) return answer["error"].dump();
    result = answer.value("result", base::Json());
    return "";
  };
  auto swaybg = [](const char* colour) {
    return base::RunCombined(base::Context::Background(), "swaymsg",
                             {"output", "HEADLESS-1", "bg", colour, "solid_color"})
        .ok();
  };

  // The tones need a moment to reach their sinks.
  sleepFor(0.5);
  base::Json devices;
  if (auto e = call("ListMediaDevices", base::Json::array(), devices); !e.empty()) return fail("ListMediaDevices", e);
  (void)base::WriteJsonFile(base::JoinPath(out, "devices.json"), devices);
  // Picked by the names the page shows.
  auto shown = [&](const std::string& part) {
    for (const auto& d : devices.value("all_audios", base::Json::array())) {
      if (d.is_string() && d.get<std::string>().find(part) != std::string::npos) return d.get<std::string>();
    }
    return std::string();
  };
  const std::string systemName = shown("Sonido-de-prueba"), voiceName = shown("Voz-de-prueba");
  if (systemName.empty() || voiceName.empty()) return fail("ListMediaDevices", devices.dump());

  // The page's options, with both sounds on.
  base::Json opts = {{"fps", 30},
                     {"window_title", ""},
                     {"hide_mouse", false},
                     {"track_clicks", false},
                     {"record_webcam", false},
                     {"webcam_device", ""},
                     {"record_mic", true},
                     {"mic_device", voiceName},
                     {"record_system_audio", true},
                     {"system_audio_device", systemName}};
  if (!swaybg("#ff0000")) return fail("swaymsg", "red");  // the cast's first frame comes with a change
  sleepFor(0.3);
  base::Json dir;
  if (auto e = call("StartRecording", base::Json::array({opts}), dir); !e.empty()) return fail("StartRecording", e);
  sleepFor(2.5);
  base::Json ignored;
  if (auto e = call("PauseRecording", base::Json::array(), ignored); !e.empty()) return fail("PauseRecording", e);
  if (!swaybg("#0000ff")) return fail("swaymsg", "blue");
  sleepFor(1.0);
  if (auto e = call("ResumeRecording", base::Json::array(), ignored); !e.empty()) return fail("ResumeRecording", e);
  sleepFor(2.5);
  base::Json result;
  if (auto e = call("StopRecording", base::Json::array(), result); !e.empty()) return fail("StopRecording", e);
  (void)base::WriteJsonFile(base::JoinPath(out, "bridge.json"), result);

  server.Stop();
  app->shutdown(base::Context::Background());
  (*system)->Kill();
  (*voice)->Kill();
  return 0;
}
