#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <mutex>
#include <thread>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "project/click_log.h"
#include "recorder/service.h"
#include "recorder/track_clock.h"
#include "support/scripted_desktop.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

using korvel::testing::FakeClock;
using korvel::testing::ScriptedDesktop;

// A stand-in "ffmpeg" (first on PATH) that logs its arguments, writes its
// output file, logs any concat list (only shell built-ins: PATH holds nothing else) it is given and, like a capture, runs until
// "q" arrives on its standard input. Asked to describe a file ("-i" alone)
// it is not logged and tells the duration held in "@LOG@.duration" (1 s
// when there is none).
const char* kFakeFFmpeg = R"(#!/bin/sh
log="@LOG@"
if [ "$#" = 2 ] && [ "$1" = "-i" ]; then
  d="00:00:01.00"; [ -f "$log.duration" ] && read -r d < "$log.duration"
  echo "  Duration: $d, start: 0.000000, bitrate: 1 kb/s"
  exit 1
fi
echo "$*" >> "$log"
prev=""; input=""; last=""
for a in "$@"; do
  if [ "$prev" = "-i" ]; then input="$a"; fi
  prev="$a"; last="$a"
done
case "$*" in
  *"-f concat"*) while IFS= read -r l || [ -n "$l" ]; do echo "LIST $l" >> "$log"; done < "$input" ;;
esac
case "$last" in *.mp4|*.m4a) printf media > "$last" ;; esac
read line
exit 0
)";

// A command line as the stand-in logs it.
std::string spaced(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string fake = bin.file("ffmpeg");
    // The temporary folder is known only at run time, so the log path is filled in as the script
    // is written.
    testing::WriteFile(fake, base::ReplaceAll(kFakeFFmpeg, "@LOG@", bin.file("calls.log")));
    ::chmod(fake.c_str(), 0755);
    const char* path = std::getenv("PATH");
    // Copied at once, because the setenv below may invalidate the pointer from getenv. An unset
    // PATH is saved as empty and comes back as an empty one.
    savedPath = path ? path : "";
    ::setenv("PATH", bin.path().c_str(), 1);
    // The apostrophe and the space put the quoting of the concat lists and the passing of
    // arguments to the test in each session.
    project = base::JoinPath(dir.path(), "o'brien project");
    ASSERT_FALSE(base::MkdirAll(project));
    // The rectangle is left, top, right, bottom: 900 - 100 by 650 - 50 gives the 800x600 at
    // +100,50 expected in the grab command.
    desktop.windows = {{7, "Editor", true, false, false, {100, 50, 900, 650}}};
  }
  void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }

  ServiceConfig config() {
    ServiceConfig cfg;
    cfg.desktop = &desktop;
    cfg.now = clock.func();
    cfg.focusSettle = std::chrono::milliseconds(0);
    cfg.resolveDevices = [](const base::Context&, const Options& o) {
      return CaptureDevices{o.webcam_device, o.mic_device, o.system_audio_device};
    };
    cfg.checkScreen = [](const std::string&) { return base::Error(); };
    cfg.freeBytes = [this](const std::string&) { return freeBytes.load(); };
    return cfg;
  }
  // What the joined capture holds, as the stand-in will describe it.
  void captureHolds(const char* duration) { testing::WriteFile(bin.file("calls.log.duration"), duration); }
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    const std::string text = testing::ReadFileOrEmpty(bin.file("calls.log"));
    size_t start = 0;
    while (start < text.size()) {
      size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      if (nl > start) out.push_back(text.substr(start, nl - start));
      start = nl + 1;
    }
    return out;
  }
  std::string seg(const char* name) { return base::JoinPath(project, name); }

  testing::TempDir bin, dir;
  std::string savedPath, project;
  ScriptedDesktop desktop;
  FakeClock clock;
  // 50 GB, plenty unless a test lowers it. It is atomic because the service may ask from a thread
  // of its own.
  std::atomic<int64_t> freeBytes{int64_t{50} * 1024 * 1024 * 1024};
  base::Context ctx = base::Context::Background();
};

TEST_F(ServiceTest, TwoPausesAndAStopMakeThreeSegmentsPerSourceJoinedInOrder) {
  Service s(config());
  Options o;
  o.fps = 0;
  o.window_title = "  Editor ";
  o.track_clicks = true;
  o.record_webcam = true;
  o.webcam_device = "   ";  // blank: no webcam
  o.record_mic = true;
  o.mic_device = "Mic";
  o.record_system_audio = true;
  o.system_audio_device = "Monitor of Dummy Output";
  ASSERT_FALSE(s.Start(ctx, project, o));
  EXPECT_TRUE(s.IsRecording());
  EXPECT_EQ(s.Start(ctx, project, o).text(), "ya hay una grabación en curso");
  EXPECT_EQ(desktop.calls, (std::vector<std::string>{"front 7"}));

  clock.advance(2000);
  ASSERT_FALSE(s.Pause());
  EXPECT_TRUE(s.IsPaused());
  clock.advance(5000);  // paused time does not count
  EXPECT_DOUBLE_EQ(s.ElapsedSeconds(), 2.0);
  ASSERT_FALSE(s.Pause());  // already paused: nothing
  ASSERT_FALSE(s.Resume(ctx));
  clock.advance(1500);
  EXPECT_DOUBLE_EQ(s.ElapsedSeconds(), 3.5);
  ASSERT_FALSE(s.Pause());
  ASSERT_FALSE(s.Resume(ctx));
  clock.advance(1000);

  captureHolds("00:00:04.43");
  auto r = s.StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_FALSE(s.IsRecording());
  EXPECT_EQ(s.StopAndFinalize(ctx).error().text(), "no hay ninguna grabación activa");

  // The duration is what the joined file holds, not the clock's 4.5 s.
  EXPECT_DOUBLE_EQ(r->duration_sec, 4.43);
  // The webcam was asked for without a camera: the result says so.
  EXPECT_EQ(r->missing_sources, (std::vector<std::string>{"cámara: no se eligió ningún dispositivo"}));
  EXPECT_EQ(r->raw_video_path, seg("raw_capture.mp4"));
  EXPECT_EQ(r->proxy_video_path, seg("proxy_ai.mp4"));
  EXPECT_EQ(r->mic_track_path, seg("track_mic.m4a"));
  EXPECT_EQ(r->system_track_path, seg("track_system.m4a"));
  EXPECT_EQ(r->webcam_video_path, "");
  EXPECT_EQ(r->clicks_count, 0);

  const std::string quiet = "-hide_banner -nostats -loglevel level+info ";
  const std::string enc =
      " -c:v libx264 -preset veryfast -tune zerolatency -crf 14 -g 30 -pix_fmt yuv420p -movflags "
      "+frag_keyframe+empty_moov+default_base_moof -flush_packets 1 ";
  const std::string audioFrag = "-movflags +empty_moov+default_base_moof -frag_duration 1000000 -flush_packets 1 ";
  const std::string grab =
      quiet + "-y -f x11grab -framerate 30 -draw_mouse 1 -video_size 800x600 -probesize 32 -i :42+100,50";
  std::vector<std::string> want;
  for (const char* n : {"001", "002", "003"}) {
    want.push_back(grab + enc + seg(("capture_seg_" + std::string(n) + ".mp4").c_str()));
    want.push_back(quiet + "-y -f pulse -i Mic -c:a aac -ar 44100 -ac 1 -b:a 128k " + audioFrag +
                   seg(("mic_seg_" + std::string(n) + ".m4a").c_str()));
    want.push_back(quiet + "-y -f pulse -i Monitor of Dummy Output -c:a aac -ar 44100 -ac 2 -b:a 160k " + audioFrag +
                   seg(("sys_seg_" + std::string(n) + ".m4a").c_str()));
  }
  auto join = [&](const char* list, const char* out, const char* stem, const char* ext) {
    want.push_back("-hide_banner -y -f concat -safe 0 -i " + seg(list) + " -c copy -movflags +faststart " + seg(out));
    for (const char* n : {"001", "002", "003"}) {
      std::string p = base::ReplaceAll(seg((std::string(stem) + n + ext).c_str()), "'", "'\\''");
      want.push_back("LIST file '" + p + "'");
    }
  };
  join("capture_concat.txt", "raw_capture.mp4", "capture_seg_", ".mp4");
  // Each track is laid on the screen's segments, each as long as the screen
  // segment of its number holds (4.43 s, at the nearest of 30 frames; the
  // stand-in tells no start, so only the encoder's start-up is cut).
  auto track = [&](const char* stem, const SoundTrackFormat& format, const char* out) {
    std::vector<TrackPiece> pieces;
    for (const char* n : {"001", "002", "003"})
      pieces.push_back({seg((stem + std::string(n) + ".m4a").c_str()), -kAacPrimingSec, 133 / 30.0});
    want.push_back(spaced(SoundTrackJoinArgs(pieces, format, seg(out))));
  };
  track("mic_seg_", kMicTrackFormat, "track_mic.m4a");
  track("sys_seg_", kSystemTrackFormat, "track_system.m4a");
  // The proxy is written beside its final name and renamed when whole.
  const std::string proxyArgs = "-y -i " + seg("raw_capture.mp4") +
                                " -vf fps=2,scale=-2:480 -an -c:v libx264 -crf 30 -preset veryfast -pix_fmt yuv420p ";
  // The sources of one segment start side by side, so their lines may come in
  // any order; segments follow each other, and the joins run one at a time.
  auto got = calls();
  ASSERT_EQ(got.size(), want.size() + 1);
  const std::string proxyCall = got.back();
  got.pop_back();
  EXPECT_EQ(proxyCall.rfind(proxyArgs + seg(".proxy_ai.mp4.tmp-"), 0), 0u) << proxyCall;
  EXPECT_TRUE(base::EndsWith(proxyCall, ".mp4")) << proxyCall;
  for (size_t first = 0; first < 9; first += 3) {
    std::vector<std::string> a(got.begin() + first, got.begin() + first + 3);
    std::vector<std::string> b(want.begin() + first, want.begin() + first + 3);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b) << "segment " << first / 3 + 1;
  }
  EXPECT_EQ(std::vector<std::string>(got.begin() + 9, got.end()),
            std::vector<std::string>(want.begin() + 9, want.end()));

  // Joined: the segments and lists are gone; the click log has the window's size.
  for (const auto& name : base::ListDir(project)) EXPECT_EQ(name.find("_seg_"), std::string::npos) << name;
  EXPECT_FALSE(base::PathExists(seg("capture_concat.txt")));
  auto log = project::LoadEventLog(seg("events.json"));
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(log->screen_width, 800);
  EXPECT_EQ(log->screen_height, 600);
  EXPECT_EQ(log->fps, 30);
}

TEST_F(ServiceTest, AMicrophoneThatFailsInOneSegmentIsJoinedFromTheOthers) {
  // This stand-in gives up on the second microphone segment at once, writing nothing.
  std::string script = base::ReplaceAll(kFakeFFmpeg, "@LOG@", bin.file("calls.log"));
  script =
      base::ReplaceAll(script, "case \"$*\" in", "case \"$last\" in *mic_seg_002*) exit 1 ;; esac\ncase \"$*\" in");
  testing::WriteFile(bin.file("ffmpeg"), script);
  ::chmod(bin.file("ffmpeg").c_str(), 0755);
  Service s(config());
  Options o;
  o.record_mic = true;
  o.mic_device = "Mic";
  ASSERT_FALSE(s.Start(ctx, project, o));
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(s.Pause());
    ASSERT_FALSE(s.Resume(ctx));
  }
  auto r = s.StopAndFinalize(ctx);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->mic_track_path, seg("track_mic.m4a"));
  // The stretch without microphone is silence as long as its picture.
  const std::vector<TrackPiece> pieces = {
      {seg("mic_seg_001.m4a"), -kAacPrimingSec, 1.0}, {"", 0, 1.0}, {seg("mic_seg_003.m4a"), -kAacPrimingSec, 1.0}};
  const std::string join = spaced(SoundTrackJoinArgs(pieces, kMicTrackFormat, seg("track_mic.m4a")));
  const auto got = calls();
  EXPECT_NE(std::find(got.begin(), got.end(), join), got.end()) << join;
  // The stretch without microphone is named once, with FFmpeg's answer.
  EXPECT_EQ(r->missing_sources, (std::vector<std::string>{"micrófono «Mic»: FFmpeg terminó (exit status 1)"}));
}

TEST_F(ServiceTest, WithoutClickLoggingTheLogHasTheScreenAndTheRecordingRate) {
  desktop.screen = {1280, 720};
  Service s(config());
  Options o;
  o.fps = 24;
  o.window_title = "No such window";  // the whole screen, without error
  ASSERT_FALSE(s.Start(ctx, project, o));
  clock.advance(3000);
  ASSERT_FALSE(s.Pause());
  clock.advance(9000);
  captureHolds("00:00:03.00");
  auto r = s.StopAndFinalize(ctx);  // stopped while paused: no time added
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_DOUBLE_EQ(r->duration_sec, 3.0);
  EXPECT_TRUE(r->missing_sources.empty());
  auto c = calls();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(
      c[0].rfind("-hide_banner -nostats -loglevel level+info -y -f x11grab -framerate 24 -draw_mouse 1 -probesize 32 "
                 "-i :42 -c:v libx264",
                 0),
      0u)
      << c[0];
  // One segment is copied into an ordinary MP4, not joined.
  EXPECT_EQ(c[1], "-hide_banner -y -i " + seg("capture_seg_001.mp4") + " -c copy -movflags +faststart " +
                      seg("raw_capture.mp4"));
  EXPECT_FALSE(base::PathExists(seg("capture_concat.txt")));
  EXPECT_EQ(testing::ReadFileOrEmpty(seg("events.json")),
            "{\n  \"screen_width\": 1280,\n  \"screen_height\": 720,\n  \"fps\": 24,\n  \"events\": []\n}");
}

TEST_F(ServiceTest, MissingFFmpegFailsTheStartAndStaysIdle) {
  ServiceConfig cfg = config();
  cfg.ffmpeg = "korvel-missing-ffmpeg";
  Service s(cfg);
  Options o;
  o.track_clicks = true;
  auto err = s.Start(ctx, project, o);
  EXPECT_EQ(err.text().rfind("no se pudo iniciar FFmpeg para grabar: ", 0), 0u) << err.text();
  EXPECT_FALSE(s.IsRecording());
  EXPECT_FALSE(s.IsPaused());
  // The failed start must not leave a running clock behind.
  EXPECT_DOUBLE_EQ(s.ElapsedSeconds(), 0);
  EXPECT_EQ(s.StopAndFinalize(ctx).error().text(), "no hay ninguna grabación activa");
  // Still idle: a second attempt fails the same way, not as "already recording".
  EXPECT_EQ(s.Start(ctx, project, o).text().rfind("no se pudo iniciar FFmpeg para grabar: ", 0), 0u);
}

TEST_F(ServiceTest, StopEndsEverythingAndKeepsTheSegments) {
  Service s(config());
  Options o;
  o.record_mic = true;
  o.mic_device = "Mic";
  ASSERT_FALSE(s.Start(ctx, project, o));
  ASSERT_FALSE(s.Stop());
  EXPECT_FALSE(s.IsRecording());
  EXPECT_TRUE(base::PathExists(seg("capture_seg_001.mp4")));
  EXPECT_TRUE(base::PathExists(seg("mic_seg_001.m4a")));
  // Stop differs from StopAndFinalize in that nothing is joined: the segments stay and no
  // raw_capture.mp4 appears.
  EXPECT_FALSE(base::PathExists(seg("raw_capture.mp4")));
  ASSERT_FALSE(s.Stop());  // idle: nothing to do
  // A new recording may start in the same session.
  ASSERT_FALSE(s.Start(ctx, project, o));
  EXPECT_FALSE(s.Resume(ctx));  // not paused: ignored
  ASSERT_FALSE(s.Stop());
}

using testing::Eventually;

// Keeps what the session-ended callback reports. The callback comes while the test thread is
// polling done(), so both sides take the lock. The tests read why and kept without it once done()
// is true, which relies on the callback coming once per session.
struct Ended {
  std::mutex mu;
  bool called = false;
  std::string why;
  // Starts out as an empty success, so ok() means nothing until done() is true.
  base::Result<RecordingResult> kept = RecordingResult{};
  void set(const base::Error& w, const base::Result<RecordingResult>& k) {
    std::lock_guard lock(mu);
    called = true;
    why = w.text();
    kept = k;
  }
  bool done() {
    std::lock_guard lock(mu);
    return called;
  }
};

TEST_F(ServiceTest, AScreenCaptureThatDiesEndsTheSessionAndKeepsWhatPlays) {
  // This stand-in's screen capture writes a little and then fails as on a full disk.
  std::string script = base::ReplaceAll(kFakeFFmpeg, "@LOG@", bin.file("calls.log"));
  script = base::ReplaceAll(script, "read line\n",
                            "case \"$last\" in *capture_seg_*) echo 'av_interleaved_write_frame(): No space left on "
                            "device' >&2; echo 'Conversion failed!' >&2; exit 1 ;; esac\nread line\n");
  testing::WriteFile(bin.file("ffmpeg"), script);
  ::chmod(bin.file("ffmpeg").c_str(), 0755);
  captureHolds("00:00:02.50");
  Service s(config());
  Ended ended;
  s.setOnSessionEnded([&](const base::Error& w, const base::Result<RecordingResult>& k) { ended.set(w, k); });
  Options o;
  o.record_mic = true;
  o.mic_device = "Mic";
  // The capture may die before the start has seen it run: either the start
  // says why, or the session ends by itself right after.
  if (auto err = s.Start(ctx, project, o)) {
    EXPECT_EQ(err.text(),
              "no se pudo iniciar la grabación de pantalla: av_interleaved_write_frame(): No space left on device");
    EXPECT_FALSE(s.IsRecording());
    return;
  }
  ASSERT_TRUE(Eventually([&] { return ended.done(); }));
  EXPECT_FALSE(s.IsRecording());
  // A full disk is said in Spanish, not in FFmpeg's words.
  EXPECT_EQ(ended.why, "la grabación se detuvo: el disco se llenó");
  ASSERT_TRUE(ended.kept.ok()) << ended.kept.error().text();
  EXPECT_DOUBLE_EQ(ended.kept->duration_sec, 2.5);
  EXPECT_EQ(ended.kept->mic_track_path, seg("track_mic.m4a"));
  EXPECT_TRUE(base::PathExists(seg("raw_capture.mp4")));
  EXPECT_FALSE(base::PathExists(seg("recording_session.json")));
  EXPECT_EQ(s.StopAndFinalize(ctx).error().text(), "no hay ninguna grabación activa");
}

TEST_F(ServiceTest, ANearlyFullDiskRefusesTheStartAndStopsARecordingCleanly) {
  ServiceConfig cfg = config();
  // The limit is 300 MB. 120 MB refuses the start, 2 GB allows it, and 200 MB ends the running
  // session.
  cfg.minFreeBytes = 300 * 1024 * 1024;
  Service s(cfg);
  Ended ended;
  s.setOnSessionEnded([&](const base::Error& w, const base::Result<RecordingResult>& k) { ended.set(w, k); });
  freeBytes = 120 * 1024 * 1024;
  // 120 * 1024 * 1024 bytes are reported as 120 MB, so the message counts in units of 1024 * 1024
  // bytes.
  EXPECT_EQ(s.Start(ctx, project, Options{}).text(),
            "no hay espacio suficiente en el disco para grabar: quedan 120 MB libres");
  EXPECT_FALSE(s.IsRecording());
  // The refusal comes before anything is written to the project.
  EXPECT_TRUE(base::ListDir(project).empty());

  // The int64_t is needed: 2 * 1024 * 1024 * 1024 is 2147483648, one more than a 32-bit int can
  // hold.
  freeBytes = int64_t{2} * 1024 * 1024 * 1024;
  ASSERT_FALSE(s.Start(ctx, project, Options{}));
  // No call follows this change, so the service has to notice the lower value by itself.
  freeBytes = 200 * 1024 * 1024;
  ASSERT_TRUE(Eventually([&] { return ended.done(); }));
  EXPECT_FALSE(s.IsRecording());
  EXPECT_EQ(ended.why,
            "la grabación se detuvo porque el disco está casi lleno (quedan 200 MB libres); lo grabado se guardó");
  ASSERT_TRUE(ended.kept.ok()) << ended.kept.error().text();
  // Stopped like a stop: the capture was asked to finish, then copied.
  EXPECT_TRUE(base::PathExists(seg("raw_capture.mp4")));
}

TEST_F(ServiceTest, ADiskShortOfRoomIsWarnedOfAtTheStartAndAsItFills) {
  Service s(config());
  std::mutex mu;
  std::vector<std::string> warnings;
  s.setOnLowSpace([&](double, const std::string& message) {
    std::lock_guard lock(mu);
    warnings.push_back(message);
  });
  auto warned = [&] {
    std::lock_guard lock(mu);
    return warnings;
  };
  // Five minutes above the reserve, at the estimate for the screen's size.
  const double rate = EstimatedCaptureBytesPerSecond(1920, 1080, 30);
  freeBytes = kDefaultMinFreeBytes + static_cast<int64_t>(rate * 300);
  ASSERT_FALSE(s.Start(ctx, project, Options{}));
  EXPECT_EQ(warned(), (std::vector<std::string>{"queda espacio en el disco para unos 5 minutos de grabación: libera "
                                                "espacio o la grabación se detendrá sola"}));
  // Four seconds in, the recording's own rate counts: what the stand-in
  // wrote, 5 bytes. 90 bytes left hold 72 s, then 30 bytes 24 s.
  clock.advance(4000);
  freeBytes = kDefaultMinFreeBytes + 90;
  ASSERT_TRUE(Eventually([&] { return warned().size() == 2; }));
  EXPECT_EQ(
      warned()[1],
      "queda espacio en el disco para unos 2 minutos de grabación: libera espacio o la grabación se detendrá sola");
  freeBytes = kDefaultMinFreeBytes + 30;
  ASSERT_TRUE(Eventually([&] { return warned().size() == 3; }));
  EXPECT_EQ(warned()[2],
            "queda espacio en el disco para menos de un minuto de grabación: libera espacio o la grabación se detendrá "
            "sola");
  ASSERT_FALSE(s.Stop());
}

TEST(MinutesOfRecordingLeft, CountsWhatIsAboveTheReserve) {
  const struct {
    int64_t free, reserve;
    double rate, minutes;
  } cases[] = {{160, 100, 1, 1}, {100, 100, 1, 0}, {50, 100, 1, 0}, {7300, 100, 2, 60}, {500, 100, 0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MinutesOfRecordingLeft(c.free, c.reserve, c.rate), c.minutes) << c.free;
}

TEST_F(ServiceTest, NoXServerRefusesTheStartAtOnce) {
  ServiceConfig cfg = config();
  // The desktop's screen, as the default check would see it on a machine whose X server is gone.
  cfg.checkScreen = [](const std::string&) { return CheckX11Screen(":9871"); };
  Service s(cfg);
  auto err = s.Start(ctx, project, Options{});
  EXPECT_EQ(err.text().rfind("no se puede grabar la pantalla: ", 0), 0u) << err.text();
  EXPECT_FALSE(s.IsRecording());
  EXPECT_TRUE(calls().empty());  // no FFmpeg was started
  EXPECT_TRUE(base::ListDir(project).empty());
}

TEST(CaptureFailureLine, NamesTheCauseNeverTheClosingRemarks) {
  const struct {
    const char* output;
    const char* exit;
    const char* line;
  } cases[] = {
      {"[x11grab @ 0x55] Cannot open display :99, error 1.\n:99: Input/output error\n", "exit status 1",
       ":99: Input/output error"},
      {"av_interleaved_write_frame(): No space left on device\r\nError writing trailer of o.mp4: No space left on "
       "device\nConversion failed!\n",
       "exit status 1", "Error writing trailer of o.mp4: No space left on device"},
      {"", "signal: killed", "FFmpeg terminó (signal: killed)"},
      {"\n  \nConversion failed!\n", "exit status 1", "FFmpeg terminó (exit status 1)"},
      {"Exiting normally, received signal 2.\n", "", "FFmpeg terminó sin decir por qué"},
      // Lines tagged with their level: the description and the closing
      // statistics are not causes.
      {"[info] Input #0, x11grab, from ':99':\n[info]   Duration: N/A, start: 1799069826.201896, bitrate: 1 kb/s\n"
       "[x11grab @ 0x55d0] [error] Failed to get shared memory\n[info] video:10kB audio:0kB\n"
       "[error] Conversion failed!\n",
       "exit status 1", "[x11grab @ 0x55d0] Failed to get shared memory"},
      {"[info] Input #0, pulse, from 'm':\n[warning] Guessed Channel Layout\n[info] Exiting normally, received "
       "signal 15.\n",
       "exit status 255", "FFmpeg terminó (exit status 255)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaptureFailureLine(c.output, *c.exit ? base::Error(c.exit) : base::Error()), c.line) << c.output;
  }
}

TEST(SourceFailureText, SaysInSpanishWhatFFmpegMeans) {
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"Micrófono USB: No such process",
       "no hay ningún servidor de sonido (PulseAudio o PipeWire) en marcha (Micrófono USB: No such process)"},
      {"alsa_input.usb: No such entity", "el dispositivo no existe (alsa_input.usb: No such entity)"},
      {"/dev/video3: No such file or directory", "el dispositivo no existe (/dev/video3: No such file or directory)"},
      {"/dev/video0: Device or resource busy",
       "el dispositivo está en uso por otro programa (/dev/video0: Device or resource busy)"},
      {"FFmpeg terminó (exit status 1)", "FFmpeg terminó (exit status 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(SourceFailureText(c.line), c.text) << c.line;
}

TEST(CheckX11Screen, RefusesMissingLocalServersAndTrustsRemoteOnes) {
  EXPECT_FALSE(CheckX11Screen("remote-host:0"));
  for (const char* screen : {"", "  ", ":9872", ":9872.0", ":abc"}) {
    EXPECT_EQ(CheckX11Screen(screen).text().rfind("no se puede grabar la pantalla: ", 0), 0u) << screen;
  }
}

// The page sends the request and reads the result by these keys; a key spelt
// differently would silently drop a source or a path.
TEST(RecordingRecords, KeysOfTheRequestAndTheResult) {
  // Unset switches and empty names are left out, but fps is written even when it is 0.
  EXPECT_EQ(base::DumpJsonCompact(Options{}.toJson()), R"({"fps":0})");
  auto o = base::DecodeRecord<Options>(
      R"({"fps":24,"window_title":"Editor","hide_mouse":true,"track_clicks":true,"record_webcam":true,)"
      R"("webcam_device":"Cam","record_mic":true,"mic_device":"Mic","record_system_audio":true,)"
      R"("system_audio_device":"Mix"})");
  ASSERT_TRUE(o.ok()) << o.error().text();
  EXPECT_EQ(o->fps, 24);
  EXPECT_EQ(o->window_title, "Editor");
  EXPECT_TRUE(o->hide_mouse && o->track_clicks && o->record_webcam && o->record_mic && o->record_system_audio);
  EXPECT_EQ(o->webcam_device, "Cam");
  EXPECT_EQ(o->mic_device, "Mic");
  EXPECT_EQ(o->system_audio_device, "Mix");
  // Writing the record back must give the same text, which fixes the order of the keys as well as
  // their spelling.
  EXPECT_EQ(base::DumpJsonCompact(o->toJson()),
            R"({"fps":24,"window_title":"Editor","hide_mouse":true,"track_clicks":true,"record_webcam":true,)"
            R"("webcam_device":"Cam","record_mic":true,"mic_device":"Mic","record_system_audio":true,)"
            R"("system_audio_device":"Mix"})");

  RecordingResult r;
  r.project_dir = "/p";
  r.raw_video_path = "/p/raw_capture.mp4";
  r.proxy_video_path = "/p/proxy_ai.mp4";
  r.events_json_path = "/p/events.json";
  r.duration_sec = 4.5;
  r.raw_size_mb = 2;
  r.proxy_size_mb = 0.25;
  // Fields still empty or zero, such as the webcam path and the click count, are absent from the
  // text. A whole number like raw_size_mb is written as 2, without a point.
  EXPECT_EQ(base::DumpJsonCompact(r.toJson()),
            R"({"project_dir":"/p","raw_video_path":"/p/raw_capture.mp4","proxy_video_path":"/p/proxy_ai.mp4",)"
            R"("events_json_path":"/p/events.json","duration_sec":4.5,"raw_size_mb":2,"proxy_size_mb":0.25})");
  r.webcam_video_path = "/p/webcam_raw.mp4";
  r.mic_track_path = "/p/track_mic.m4a";
  r.system_track_path = "/p/track_system.m4a";
  r.clicks_count = 3;
  // Once they are set, the same fields appear under their own keys.
  auto j = r.toJson();
  EXPECT_EQ(j["webcam_video_path"], "/p/webcam_raw.mp4");
  EXPECT_EQ(j["mic_track_path"], "/p/track_mic.m4a");
  EXPECT_EQ(j["system_track_path"], "/p/track_system.m4a");
  EXPECT_EQ(j["clicks_count"], 3);
}

}  // namespace
}  // namespace korvel::recorder
