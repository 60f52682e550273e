// A recording in a Wayland session, end to end on this machine: a headless
// sway desktop with PipeWire and the desktop portal (run_session.sh), and the
// recorder's own service inside it (korvel_wayland_record_probe) recording
// through the portal's screen cast with a pause. What is checked is what the
// user gets: a playable raw_capture.mp4 of the output's size whose frames
// show the screen (red before the pause, blue after), a second recording
// that starts from the restore token the first one kept, one on a screen
// that never changes while it runs (paused in the middle), and a last one
// whose capture is killed and still leaves a playable segment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include <fmt/ranges.h>

#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "base/text.h"
#include "media/probe.h"
#include "recorder/service.h"
#include "support/descendants.h"
#include "support/env_guard.h"
#include "support/private_bus.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

using namespace std::chrono_literals;

bool onPath(const std::string& program) {
  return base::RunCombined(base::Context::Background(), "sh", {"-c", "command -v " + program}).ok();
}

// What the desktop and the capture need; empty when all is there.
std::vector<std::string> missingPieces() {
  std::vector<std::string> missing;
  for (const char* p : {"sway", "swaybg", "swaymsg", "pipewire", "wireplumber", "wpctl", "pipewire-pulse", "gdbus",
                        "dbus-run-session", "gst-launch-1.0", "gst-inspect-1.0", "ffmpeg", "ffprobe"}) {
    if (!onPath(p)) missing.push_back(p);
  }
  if (::geteuid() == 0 && !onPath("setpriv")) missing.push_back("setpriv");
  for (const char* f : {"/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr"}) {
    if (::access(f, X_OK) != 0) missing.push_back(f);
  }
  for (const char* element :
       {"pipewiresrc", "x264enc", "h264parse", "mp4mux", "compositor", "multifilesrc", "pngdec"}) {
    if (onPath("gst-inspect-1.0") &&
        !base::RunCombined(base::Context::Background(), "gst-inspect-1.0", {element}).ok()) {
      missing.push_back(std::string("GStreamer ") + element);
    }
  }
  if (std::string(KORVEL_PIXMAN_SHIM).empty()) missing.push_back("libwayland-dev (the portal's test preload)");
  return missing;
}

// The colour of a 2x2 patch at the centre of the frame, sampled 4 times a second.
enum class Colour { Red, Blue, Yellow, Other };
std::vector<Colour> centreColours(const std::string& video, const std::string& raw) {
  testing::RunFFmpeg({"-i", video, "-vf", "fps=4,crop=2:2:639:359", "-f", "rawvideo", "-pix_fmt", "rgb24", raw});
  const std::string px = testing::ReadFileOrEmpty(raw);
  std::vector<Colour> out;
  for (size_t i = 0; i + 12 <= px.size(); i += 12) {
    const auto r = static_cast<unsigned char>(px[i]), g = static_cast<unsigned char>(px[i + 1]),
               b = static_cast<unsigned char>(px[i + 2]);
    out.push_back(r > 200 && g < 60 && b < 60    ? Colour::Red
                  : b > 200 && r < 60 && g < 60  ? Colour::Blue
                  : r > 200 && g > 200 && b < 60 ? Colour::Yellow
                                                 : Colour::Other);
  }
  return out;
}

base::Json readJson(const std::string& path) {
  auto j = base::ReadJsonFile(path);
  EXPECT_TRUE(j.ok()) << path << ": " << j.error().text();
  return j.ok() ? *j : base::Json::object();
}

std::string tailOf(const std::string& path) {
  const std::string t = testing::ReadFileOrEmpty(path);
  return "--- " + path + "\n" + (t.size() > 3000 ? t.substr(t.size() - 3000) : t) + "\n";
}

TEST(WaylandRecording, ThroughThePortalWithAPauseAndAgainFromTheRestoreToken) {
  const auto missing = missingPieces();
  if (!missing.empty())
    GTEST_SKIP() << "the Wayland test desktop is not installed: " << fmt::format("{}", fmt::join(missing, ", "));

  testing::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // the desktop runs as nobody when the test runs as root
  const std::string work = dir.file("session"), out = base::JoinPath(work, "out");
  ASSERT_FALSE(base::MkdirAll(out));

  const auto before = testing::LivingDescendants();
  auto [ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), 180s);
  auto session = base::Process::Start(ctx, "bash",
                                      {testing::SourceDir() + "/tests/integration/recorder/wayland/run_session.sh",
                                       work, KORVEL_PIXMAN_SHIM, KORVEL_WAYLAND_PROBE, out});
  ASSERT_TRUE(session.ok()) << session.error().text();
  const auto exited = (*session)->Wait();
  const std::string logs = (*session)->Output() + tailOf(base::JoinPath(work, "logs/xdpw.log")) +
                           tailOf(base::JoinPath(work, "logs/xdp.log")) + tailOf(base::JoinPath(work, "logs/sway.log"));
  cancel();
  ASSERT_FALSE(exited) << exited.text() << "\n" << logs;

  // Everything the desktop started has ended with it.
  EXPECT_THAT(testing::WaitNoDescendantsBut(before, 10s), ::testing::IsEmpty()) << "a process outlived the session";

  const auto bg = base::Context::Background();
  const base::Json first = readJson(base::JoinPath(out, "first.json"));
  const std::string raw = first.value("raw_video_path", "");
  ASSERT_TRUE(std::filesystem::exists(raw)) << first.dump() << "\n" << logs;
  const auto size = media::ProbeVideoDimensions(bg, raw);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 720);
  // 2.5 s before the pause and 2.5 s after it; the pause itself is not in the
  // file. Each segment's first frame comes a few tenths after its start
  // (4.50-4.57 s measured here), more on a loaded machine.
  const double seconds = media::ProbeVideoDuration(bg, raw);
  EXPECT_GE(seconds, 3.8);
  EXPECT_LE(seconds, 5.5);
  // The reported duration is what the file holds.
  EXPECT_NEAR(first.value("duration_sec", 0.0), seconds, 0.1);
  EXPECT_TRUE(std::filesystem::exists(first.value("proxy_video_path", ""))) << first.dump();
  // The joined segments leave nothing behind.
  EXPECT_FALSE(std::filesystem::exists(base::JoinPath(out, "first/capture_seg_001.mp4")));
  EXPECT_FALSE(std::filesystem::exists(base::JoinPath(out, "first/capture_seg_002.mp4")));
  // The click log gets the cast's size, which no X screen tells here.
  const base::Json events = readJson(first.value("events_json_path", ""));
  EXPECT_EQ(events.value("screen_width", 0), 1280) << events.dump();
  EXPECT_EQ(events.value("screen_height", 0), 720) << events.dump();

  // Red while the first segment ran, blue after the pause: one switch, each colour a second or more.
  const auto colours = centreColours(raw, dir.file("centre.rgb"));
  ASSERT_GE(colours.size(), 12u);
  const auto firstBlue = std::find(colours.begin(), colours.end(), Colour::Blue);
  EXPECT_GE(std::count(colours.begin(), firstBlue, Colour::Red), 4) << "samples before blue";
  EXPECT_EQ(std::count(colours.begin(), firstBlue, Colour::Red), firstBlue - colours.begin()) << "not red at first";
  EXPECT_GE(std::count(firstBlue, colours.end(), Colour::Blue), 4) << "samples of blue";
  EXPECT_EQ(std::count(firstBlue, colours.end(), Colour::Blue), colours.end() - firstBlue) << "not blue to the end";

  // The first recording asked with no token and kept the portal's; the second
  // one started from it and kept the next.
  std::vector<std::string> tokens;
  std::istringstream tokenLines(testing::ReadFileOrEmpty(base::JoinPath(out, "tokens.txt")));
  for (std::string line; std::getline(tokenLines, line);) tokens.push_back(line);
  ASSERT_GE(tokens.size(), 4u) << testing::ReadFileOrEmpty(base::JoinPath(out, "tokens.txt"));
  EXPECT_EQ(tokens[0], "load ");
  ASSERT_TRUE(base::StartsWith(tokens[1], "save ")) << tokens[1];
  const std::string kept = tokens[1].substr(5);
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(tokens[2], "load " + kept);
  EXPECT_TRUE(base::StartsWith(tokens[3], "save ") && tokens[3].size() > 5) << tokens[3];

  const base::Json second = readJson(base::JoinPath(out, "second.json"));
  const std::string raw2 = second.value("raw_video_path", "");
  ASSERT_TRUE(std::filesystem::exists(raw2)) << second.dump() << "\n" << logs;
  EXPECT_EQ(media::ProbeVideoDimensions(bg, raw2).width, 1280);
  EXPECT_GT(media::ProbeVideoDuration(bg, raw2), 0.5);

  // The still screen: 2 s before the pause and 2 s after it, yellow all
  // through. The cast sent nothing after the pause; the segment holds the
  // picture the first one ended with instead of nothing.
  const base::Json still = readJson(base::JoinPath(out, "still.json"));
  const std::string raw3 = still.value("raw_video_path", "");
  ASSERT_TRUE(std::filesystem::exists(raw3)) << still.dump() << "\n" << logs;
  EXPECT_EQ(media::ProbeVideoDimensions(bg, raw3).width, 1280);
  const double stillSeconds = media::ProbeVideoDuration(bg, raw3);
  EXPECT_GE(stillSeconds, 3.3) << "the stretch after the pause is missing";
  EXPECT_LE(stillSeconds, 4.5);
  EXPECT_NEAR(still.value("duration_sec", 0.0), stillSeconds, 0.1);
  const auto yellow = centreColours(raw3, dir.file("still.rgb"));
  EXPECT_GE(yellow.size(), 13u);
  EXPECT_EQ(std::count(yellow.begin(), yellow.end(), Colour::Yellow), static_cast<long>(yellow.size()))
      << "not yellow all through";
  EXPECT_FALSE(std::filesystem::exists(base::JoinPath(out, "still/capture_last_frame.png"))) << "the kept frame stays";

  // The last capture was killed after about 3 s: its fragments on disk
  // still play, a second and more of the white screen.
  const std::string crashed = base::JoinPath(out, "third/capture_seg_001.mp4");
  ASSERT_TRUE(std::filesystem::exists(crashed)) << logs;
  EXPECT_EQ(media::ProbeVideoDimensions(bg, crashed).width, 1280);
  EXPECT_GE(media::ProbeVideoDuration(bg, crashed), 1.0);
  testing::RunFFmpeg({"-ss", "0.5", "-i", crashed, "-frames:v", "1", "-vf", "crop=2:2:639:359", "-f", "rawvideo",
                      "-pix_fmt", "rgb24", dir.file("white.rgb")});
  const std::string white = testing::ReadFileOrEmpty(dir.file("white.rgb"));
  ASSERT_EQ(white.size(), 12u);
  for (unsigned char c : white) EXPECT_GT(c, 200) << "not white";
}

// The mean volume FFmpeg measures over the audio of `path` (dB; -91 is
// digital silence), or nothing when it finds no audio.
std::optional<double> meanVolume(const std::string& path) {
  auto run = base::RunCombined(base::Context::Background(), "ffmpeg",
                               {"-hide_banner", "-i", path, "-vn", "-af", "volumedetect", "-f", "null", "-"});
  const std::string text = run.value();
  const auto at = text.find("mean_volume: ");
  if (!run.ok() || at == std::string::npos) return std::nullopt;
  return std::stod(text.substr(at + 13));
}

// The frequency of a steady tone: zero crossings over a second from 0.5 s on.
double toneHz(const std::string& path, const std::string& raw) {
  testing::RunFFmpeg({"-ss", "0.5", "-i", path, "-vn", "-t", "1", "-ac", "1", "-ar", "48000", "-f", "s16le", raw});
  const std::string pcm = testing::ReadFileOrEmpty(raw);
  int crossings = 0;
  int16_t prev = 0;
  for (size_t i = 0; i + 2 <= pcm.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, pcm.data() + i, 2);
    if ((prev < 0) != (v < 0)) ++crossings;
    prev = v;
  }
  return pcm.empty() ? 0 : crossings / 2.0 / (pcm.size() / 2 / 48000.0);
}

// The page's recording, through the studio's bridge in the same kind of
// desktop: the calls the page makes, with the system sound and the
// microphone on, both from PipeWire's pulse server (each a null sink's
// monitor fed a steady tone). The user gets the screen as it was (red, blue
// after the pause) at the cast's size, and both sound tracks, each with its
// own tone.
TEST(WaylandRecording, ThroughTheBridgeWithAPauseAndSoundFromPipeWire) {
  auto missing = missingPieces();
  for (const char* p : {"pactl"}) {
    if (!onPath(p)) missing.push_back(p);
  }
  if (!missing.empty())
    GTEST_SKIP() << "the Wayland test desktop is not installed: " << fmt::format("{}", fmt::join(missing, ", "));

  testing::TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string work = dir.file("session"), out = base::JoinPath(work, "out");
  ASSERT_FALSE(base::MkdirAll(out));
  const auto before = testing::LivingDescendants();
  auto [ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), 180s);
  auto session = base::Process::Start(ctx, "bash",
                                      {testing::SourceDir() + "/tests/integration/recorder/wayland/run_session.sh",
                                       work, KORVEL_PIXMAN_SHIM, KORVEL_WAYLAND_BRIDGE_PROBE, out});
  ASSERT_TRUE(session.ok()) << session.error().text();
  const auto exited = (*session)->Wait();
  const std::string logs = (*session)->Output() + tailOf(base::JoinPath(work, "logs/xdpw.log")) +
                           tailOf(base::JoinPath(work, "logs/pipewire-pulse.log"));
  cancel();
  ASSERT_FALSE(exited) << exited.text() << "\n" << logs;
  EXPECT_THAT(testing::WaitNoDescendantsBut(before, 10s), ::testing::IsEmpty()) << "a process outlived the session";

  // The page's device list names both test sinks' monitors as system sound.
  const base::Json devices = readJson(base::JoinPath(out, "devices.json"));
  const auto systemAudios = devices.value("system_audios", base::Json::array()).dump();
  EXPECT_THAT(systemAudios, ::testing::HasSubstr("Sonido-de-prueba")) << devices.dump();
  EXPECT_THAT(systemAudios, ::testing::HasSubstr("Voz-de-prueba")) << devices.dump();

  const auto bg = base::Context::Background();
  const base::Json result = readJson(base::JoinPath(out, "bridge.json"));
  const std::string raw = result.value("raw_video_path", "");
  ASSERT_TRUE(std::filesystem::exists(raw)) << result.dump() << "\n" << logs;
  EXPECT_EQ(base::BaseName(raw), "raw_capture.mp4");
  const auto size = media::ProbeVideoDimensions(bg, raw);
  EXPECT_EQ(size.width, 1280);
  EXPECT_EQ(size.height, 720);
  const double seconds = media::ProbeVideoDuration(bg, raw);
  EXPECT_GE(seconds, 3.8);
  EXPECT_LE(seconds, 5.5);
  EXPECT_NEAR(result.value("duration_sec", 0.0), seconds, 0.1);
  EXPECT_EQ(result.value("missing_sources", base::Json::array()), base::Json::array()) << result.dump();

  const auto colours = centreColours(raw, dir.file("centre.rgb"));
  ASSERT_GE(colours.size(), 12u);
  const auto firstBlue = std::find(colours.begin(), colours.end(), Colour::Blue);
  EXPECT_GE(std::count(colours.begin(), firstBlue, Colour::Red), 4) << "samples before blue";
  EXPECT_EQ(std::count(colours.begin(), firstBlue, Colour::Red), firstBlue - colours.begin()) << "not red at first";
  EXPECT_GE(std::count(firstBlue, colours.end(), Colour::Blue), 4) << "samples of blue";
  EXPECT_EQ(std::count(firstBlue, colours.end(), Colour::Blue), colours.end() - firstBlue) << "not blue to the end";

  // Each sound track holds its tone, loud, for about the recorded time.
  const struct {
    const char* key;
    double hz;
  } tracks[] = {{"system_track_path", 440}, {"mic_track_path", 880}};
  for (const auto& t : tracks) {
    const std::string track = result.value(t.key, "");
    ASSERT_TRUE(std::filesystem::exists(track)) << t.key << " " << result.dump();
    const auto volume = meanVolume(track);
    ASSERT_TRUE(volume.has_value()) << track;
    EXPECT_GT(*volume, -30.0) << t.key << " is silent";
    EXPECT_NEAR(toneHz(track, dir.file("tone.pcm")), t.hz, t.hz * 0.05) << t.key;
    EXPECT_NEAR(media::ProbeVideoDuration(bg, track), seconds, 1.0) << t.key;
  }
}

// A Wayland session whose portal cannot be reached refuses the recording at
// once with the reason, and nothing is left running or recorded.
TEST(WaylandRecording, WithoutAPortalTheStartFailsWithTheReason) {
  if (!onPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
  testing::TempDir dir;
  // A bus of our own that activates nothing: no portal answers on it.
  auto bus = testing::PrivateBus::Start();
  ASSERT_TRUE(bus.ok()) << bus.error().text();

  const struct {
    const char* address;
    const char* want;
  } cases[] = {
      {"unix:path=/nonexistent/bus",
       "no se pudo preparar la grabación de la pantalla: no se pudo conectar con el bus de sesión: "},
      {nullptr,
       "no se pudo preparar la grabación de la pantalla: el portal de captura de pantalla (xdg-desktop-portal) no está "
       "disponible: "},
  };
  for (const auto& c : cases) {
    korvel::testing::EnvGuard env;
    env.set("XDG_SESSION_TYPE", "wayland");
    env.set("DBUS_SESSION_BUS_ADDRESS", c.address ? c.address : (*bus)->address());
    std::vector<std::string> saved;
    ServiceConfig cfg;
    cfg.restoreTokens.load = [] { return std::string("old-token"); };
    cfg.restoreTokens.save = [&](const std::string& t) { saved.push_back(t); };
    Service svc(cfg);
    Options opts;
    const auto err = svc.Start(base::Context::Background(), dir.file("project"), opts);
    EXPECT_TRUE(base::StartsWith(err.text(), c.want)) << err.text();
    EXPECT_FALSE(svc.IsRecording());
    EXPECT_TRUE(saved.empty()) << "the kept token stays for the next try";
    EXPECT_FALSE(std::filesystem::exists(dir.file("project/capture_seg_001.mp4")));
  }
}

}  // namespace
}  // namespace korvel::recorder
