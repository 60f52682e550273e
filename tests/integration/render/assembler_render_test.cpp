#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <tuple>

#include "base/context.h"
#include "base/files.h"
#include "base/text.h"
#include "project/click_log.h"
#include "render/assembler.h"
#include "render/burn_captions.h"
#include "render/overlay.h"
#include "render/step_args.h"
#include "support/decoded.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;
using testing::TempDir;

struct Report {
  std::string title, detail;
  int percent;
  bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "{" << r.title << " | " << r.detail << " | " << r.percent << "}";
}

struct Project {
  Project() { EXPECT_FALSE(base::MkdirAll(dir.file("audio"))); }
  TempDir dir;
  std::vector<Report> reports;
  ProgressFunc progress() {
    return [this](const std::string& t, const std::string& d, int p) { reports.push_back({t, d, p}); };
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  AssembleRequest request() const {
    AssembleRequest r;
    r.project_dir = dir.path();
    r.raw_video_path = file("raw_capture.mp4");
    return r;
  }
};

SegmentInput step(int id, double start, double end, std::string caption, std::string audio = "") {
  SegmentInput s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.caption = std::move(caption);
  s.audio_path = std::move(audio);
  return s;
}

void expectJobStreams(const std::string& video, int w, int h) {
  auto streams = check::Streams(video);
  ASSERT_EQ(streams.size(), 2u) << video;
  EXPECT_EQ(streams[0].codec_type, "video");
  EXPECT_EQ(streams[0].codec_name, "h264");
  EXPECT_EQ(streams[0].r_frame_rate, "30/1");
  EXPECT_EQ(streams[0].width, w);
  EXPECT_EQ(streams[0].height, h);
  EXPECT_EQ(streams[1].codec_type, "audio");
  EXPECT_EQ(streams[1].codec_name, "aac");
  EXPECT_EQ(streams[1].sample_rate, 24000);
  EXPECT_EQ(streams[1].channels, 1);
}

TEST(AssembleSegmentsRender, TwoStepsWithAVoiceLongerThanItsPicture) {
  Project p;
  testing::MakeTestVideo(p.file("raw_capture.mp4"), 4, 320, 180);
  testing::MakeTestWav(p.file("audio/seg_001.wav"), 2.62);  // 1.5 s of picture: held 1.27 s
  testing::MakeTestWav(p.file("audio/seg_002.wav"), 1.0);
  AssembleRequest req = p.request();
  req.output_file_name = "   ";
  req.segments = {step(1, 0, 1.5, "Abre el menú", p.file("audio/seg_001.wav")),
                  step(2, 1.5, 3.0, "", p.file("audio/seg_002.wav"))};
  req.segments[1].narration = "  Pulsa guardar ";
  req = testing::Decoded<AssembleRequest>(req.toJson());  // as the page sends it

  auto r = Assembler().AssembleSegments(base::Context::Background(), req, p.progress());
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->video_path, p.file("tutorial_final.mp4"));
  EXPECT_EQ(r->subtitles_path, p.file("subtitles.srt"));
  EXPECT_DOUBLE_EQ(r->total_duration_sec, 4.27);
  EXPECT_DOUBLE_EQ(r->freeze_added_sec, 1.27);
  EXPECT_EQ(r->segments_count, 2);
  EXPECT_TRUE(r->applied_effects.empty());

  EXPECT_NEAR(check::Duration(r->video_path), r->total_duration_sec, 0.1);
  expectJobStreams(r->video_path, 320, 180);
  EXPECT_EQ(testing::ReadFileOrEmpty(r->subtitles_path),
            "1\n00:00:00,000 --> 00:00:02,770\nAbre el menú\n\n2\n00:00:02,770 --> 00:00:04,270\nPulsa guardar\n\n");
  EXPECT_THAT(testing::EntriesStartingWith(p.dir.path(), "render_tmp"), ::testing::IsEmpty());

  const std::string render = "Renderizando segmentos HD localmente...";
  EXPECT_EQ(p.reports,
            (std::vector<Report>{
                {"Preparando línea de tiempo...", "Calculando sincronización de 2 pasos y subtítulos SRT", 5},
                {render, "Paso 1 de 2 (0.0s → 1.5s) · pausa suave +1.3s para completar voz", 12},
                {render, "Paso 2 de 2 (1.5s → 3.0s)", 43},
                {"Ensamblando video HD final...", "Uniendo 2 clips con sincronización continua (4.3s totales)", 85},
                {"¡Video HD listo!", "Ensamblado completado con éxito", 100},
            }));
}

TEST(AssembleSegmentsRender, EveryEffectWithBrandCards) {
  Project p;
  testing::MakeTestVideo(p.file("raw_capture.mp4"), 3, 320, 180);
  testing::MakeTestVideo(p.file("webcam_raw.mp4"), 3, 160, 120);
  testing::RunFFmpeg(
      {"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=3", "-c:a", "aac", p.file("track_mic.m4a")});
  testing::MakeTestWav(p.file("audio/seg_001.wav"), 1.0);
  check::MakeLogo(p.file("logo.png"), 64, 32);
  ASSERT_FALSE(project::SaveEventLog(p.file("events.json"), 320, 180, 30,
                                     {project::InputEvent{0.6, "click", 80, 45, "left", "", "", ""}}));

  AssembleRequest req = p.request();
  req.output_file_name = " final con marca.mp4 ";
  req.video_title = "It's 100% done";
  req.burn_subtitles = true;
  req.segments = {step(1, 0, 2, "Primer paso", p.file("audio/seg_001.wav")), step(2, 2, 3, "Segundo paso")};
  req.segments[1].highlight_box = HighlightBox{0.5, 0.5, 0.25, 0.25};
  req.auto_zoom = AutoZoomConfig{true, 1.4, 0.3, ""};
  req.webcam = WebcamConfig{true, "", "bottom-left", 120, ""};
  req.audio_mix = AudioMixConfig{true, 1.0, true, 0.85, true, 0.45, true, 0.22};  // no system track: mic only
  BrandKitOptions kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  kit.tagline = "Hecho con cariño";
  kit.logo_path = p.file("logo.png");
  kit.watermark_enabled = true;
  kit.watermark_position = "top-right";
  kit.watermark_scale = 0.2;
  kit.watermark_opacity = 0.6;
  kit.intro_enabled = true;  // length 0: the default 2.5 s card
  kit.outro_enabled = true;
  kit.outro_duration_sec = 1;
  req.brand_kit = kit;

  req = testing::Decoded<AssembleRequest>(req.toJson());  // as the page sends it
  auto r = Assembler().AssembleSegments(base::Context::Background(), req, p.progress());
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->video_path, p.file("final con marca.mp4"));
  EXPECT_EQ(r->applied_effects, (std::vector<std::string>{"Auto-Zoom", "Clics resaltados", "Webcam", "Audio Multipista",
                                                          "Marca de agua", "Intro de marca", "Outro de marca"}));
  EXPECT_DOUBLE_EQ(r->total_duration_sec, 6.5);
  EXPECT_NEAR(check::Duration(r->video_path), 6.5, 0.25);
  expectJobStreams(r->video_path, 320, 180);
  // Cards and steps encoded apart and joined by copy decode as one stream.
  EXPECT_EQ(check::DecodeErrors(r->video_path), "");
  // The subtitles are shifted by the intro so they line up with the joined video.
  EXPECT_EQ(testing::ReadFileOrEmpty(r->subtitles_path),
            "1\n00:00:02,500 --> 00:00:04,500\nPrimer paso\n\n2\n00:00:04,500 --> 00:00:05,500\nSegundo paso\n\n");
  EXPECT_THAT(testing::EntriesStartingWith(p.dir.path(), "render_tmp"), ::testing::IsEmpty());

  std::vector<int> percents;
  for (const auto& rep : p.reports) percents.push_back(rep.percent);
  EXPECT_EQ(percents, (std::vector<int>{5, 8, 12, 43, 76, 85, 100}));
  EXPECT_EQ(p.reports[1], (Report{"Generando Intro de marca...", "Aplicando colores y logo del Kit de Marca", 8}));
  EXPECT_EQ(p.reports[4], (Report{"Generando Outro de marca...", "Creando cierre institucional del Kit de Marca", 76}));
  EXPECT_EQ(p.reports[5].detail, "Uniendo 2 clips con sincronización continua (6.5s totales)");
}

// Imported videos may have any size; 4:2:0 H.264 needs an even one.
TEST(AssembleSegmentsRender, AnOddSizedRecordingIsRenderedAtItsEvenFrameWithABrandCard) {
  Project p;
  testing::RunFFmpeg({"-f", "lavfi", "-i", "testsrc=size=321x181:rate=30:duration=2", "-c:v", "libx264", "-preset",
                      "ultrafast", "-pix_fmt", "yuv444p", p.file("raw_capture.mp4")});
  ASSERT_EQ(check::Streams(p.file("raw_capture.mp4")).at(0).width, 321);
  testing::MakeTestWav(p.file("audio/seg_001.wav"), 1.0);
  AssembleRequest req = p.request();
  req.segments = {step(1, 0, 1, "Uno", p.file("audio/seg_001.wav")), step(2, 1, 2, "Dos")};
  BrandKitOptions kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  kit.intro_enabled = true;
  kit.intro_duration_sec = 1;
  req.brand_kit = kit;

  auto r = Assembler().AssembleSegments(base::Context::Background(), req, p.progress());
  ASSERT_TRUE(r.ok()) << r.error().text();
  expectJobStreams(r->video_path, 320, 180);
  EXPECT_NEAR(check::Duration(r->video_path), 3.0, 0.25);
}

// The camera starts later than the screen or loses a segment, so its file can
// be the shorter one: the step plays on to its end, the bubble simply goes.
TEST(AssembleSegmentsRender, AWebcamShorterThanTheStepDoesNotStopThePicture) {
  Project p;
  testing::MakeTestVideo(p.file("raw_capture.mp4"), 3, 320, 180);
  testing::MakeTestVideo(p.file("webcam_raw.mp4"), 1, 160, 120);
  AssembleRequest req = p.request();
  req.segments = {step(1, 0, 3, "Uno")};
  req.webcam = WebcamConfig{true, "", "", 120, ""};
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->applied_effects, std::vector<std::string>{"Webcam"});
  auto streams = check::Streams(r->video_path);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_NEAR(streams[0].duration, 3, 0.15) << "the picture stopped with the webcam";
  EXPECT_NEAR(streams[1].duration, 3, 0.15);
}

TEST(AssembleSegmentsRender, MissingInputsAreNeverErrors) {
  // A folder with a quote and a colon: the concat list and the subtitles
  // filter must both keep their paths whole.
  TempDir root;
  const std::string dir = root.file("o'brien: demo");
  ASSERT_FALSE(base::MkdirAll(dir));
  testing::MakeTestVideo(base::JoinPath(dir, "raw_capture.mp4"), 2, 320, 180);
  testing::WriteFile(base::JoinPath(dir, "webcam_raw.mp4"), "");  // empty: no bubble
  AssembleRequest req;
  req.project_dir = dir;
  req.raw_video_path = base::JoinPath(dir, "raw_capture.mp4");
  req.burn_subtitles = true;
  req.segments = {step(1, 0, 2, "Sin voz", base::JoinPath(dir, "audio/seg_001.wav"))};  // named, not there
  req.auto_zoom = AutoZoomConfig{true, 1.4, 0.3, ""};  // no events.json: no focus, nothing zoomed
  req.webcam = WebcamConfig{true, "", "", 200, ""};
  req.audio_mix = AudioMixConfig{true, 1, true, 0.85, true, 0.45, false, 0};  // no tracks recorded
  BrandKitOptions kit;
  kit.enabled = true;
  kit.watermark_enabled = true;
  kit.logo_path = base::JoinPath(dir, "missing-logo.png");
  req.brand_kit = kit;

  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_TRUE(r->applied_effects.empty()) << ::testing::PrintToString(r->applied_effects);
  EXPECT_DOUBLE_EQ(r->total_duration_sec, 2);
  EXPECT_DOUBLE_EQ(r->freeze_added_sec, 0);
  EXPECT_NEAR(check::Duration(r->video_path), 2, 0.1);
  expectJobStreams(r->video_path, 320, 180);  // the silent source gives the sound track
  EXPECT_THAT(testing::EntriesStartingWith(dir, "render_tmp"), ::testing::IsEmpty());
}

// "Auto-Zoom" is named only when a step really zoomed: an imported video
// without clicks, or clicks outside every step, leave the picture as
// recorded and the list without it.
TEST(AssembleSegmentsRender, AutoZoomIsListedOnlyWhenAStepZoomed) {
  Project p;
  testing::MakeTestVideo(p.file("raw_capture.mp4"), 2, 320, 180);
  AssembleRequest plainReq = p.request();
  plainReq.output_file_name = "plain.mp4";
  plainReq.segments = {step(1, 0, 1, "Uno"), step(2, 1, 2, "Dos")};
  auto plain = Assembler().AssembleSegments(base::Context::Background(), plainReq);
  ASSERT_TRUE(plain.ok()) << plain.error().text();

  const struct {
    const char* name;
    std::vector<project::InputEvent> clicks;  // none: no events.json (an imported video)
    bool highlight;  // a highlight box on step 2
    bool zoomed;
  } cases[] = {
      {"imported video", {}, false, false},
      {"clicks outside every step", {project::InputEvent{7.5, "click", 80, 45, "left", "", "", ""}}, false, false},
      {"a right click only", {project::InputEvent{0.5, "rightclick", 80, 45, "right", "", "", ""}}, false, false},
      {"a click in step 1", {project::InputEvent{0.5, "click", 80, 45, "left", "", "", ""}}, false, true},
      {"a highlight box", {}, true, true},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(base::RemoveAll(p.file("events.json")));
    if (!c.clicks.empty()) {
      ASSERT_FALSE(project::SaveEventLog(p.file("events.json"), 320, 180, 30, c.clicks));
    }
    AssembleRequest req = plainReq;
    req.output_file_name = "zoom.mp4";
    req.auto_zoom = AutoZoomConfig{true, 1.8, 0.3, ""};
    req.input_overlay = InputOverlayConfig{true, 1.5, false, true};  // the zoom alone changes the frames
    if (c.highlight) req.segments[1].highlight_box = HighlightBox{0.1, 0.1, 0.2, 0.2};
    auto r = Assembler().AssembleSegments(base::Context::Background(), req);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().text();
    EXPECT_EQ(r->applied_effects, c.zoomed ? std::vector<std::string>{"Auto-Zoom"} : std::vector<std::string>{})
        << c.name;
    // The list says what the frames show: the zoomed step differs from the plain render.
    const double t = c.highlight ? 1.6 : 0.6;
    const double diff =
        check::MeanDiff(check::GreyFrame(r->video_path, t, 320, 180), check::GreyFrame(plain->video_path, t, 320, 180));
    if (c.zoomed) {
      EXPECT_GT(diff, 4.0) << c.name;
    } else {
      EXPECT_LT(diff, 1.0) << c.name;
    }
  }
}

TEST(AssembleSegmentsRender, CancelKillsTheRunningStep) {
  Project p;
  testing::MakeTestVideo(p.file("raw_capture.mp4"), 1, 320, 180);
  AssembleRequest req = p.request();
  req.segments = {step(1, 0, 1, "Largo")};
  req.segments[0].audio_dur_sec = 1800;  // a half-hour held frame: far longer than the test waits
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  std::thread canceller;
  auto progress = [&, cancel = cancel](const std::string& title, const std::string&, int) {
    if (title != "Renderizando segmentos HD localmente..." || canceller.joinable()) return;
    canceller = std::thread([cancel] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      cancel();
    });
  };
  auto started = std::chrono::steady_clock::now();
  auto r = Assembler().AssembleSegments(ctx, req, progress);
  auto elapsed = std::chrono::steady_clock::now() - started;
  if (canceller.joinable()) canceller.join();
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().isCanceled());
  // FFmpeg's log of a killed run says nothing the user needs.
  EXPECT_EQ(r.error().text(), "error renderizando segmento 1: cancelado");
  EXPECT_LT(elapsed, std::chrono::seconds(60));
  EXPECT_THAT(testing::EntriesStartingWith(p.dir.path(), "render_tmp"), ::testing::IsEmpty());
  EXPECT_FALSE(base::PathExists(p.file("tutorial_final.mp4")));
}

TEST(AssembleSegmentsRender, CorruptRecordingNamesTheFailedStep) {
  Project p;
  testing::WriteFile(p.file("raw_capture.mp4"), "this is not a video");
  AssembleRequest req = p.request();
  req.segments = {step(1, 0, 1, "Uno")};
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_FALSE(r.ok());
  const std::string& text = r.error().text();
  EXPECT_TRUE(base::StartsWith(text, "error renderizando segmento 1: exit status ")) << text;
  // One line naming the cause, not FFmpeg's whole log.
  EXPECT_NE(text.find("raw_capture.mp4: Invalid data found when processing input)"), std::string::npos) << text;
  EXPECT_TRUE(base::EndsWith(text, ")"));
  EXPECT_LT(text.size(), 300u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_EQ(text.find("ffmpeg version"), std::string::npos) << text;
  EXPECT_FALSE(base::PathExists(p.file("tutorial_final.mp4")));
  EXPECT_THAT(testing::EntriesStartingWith(p.dir.path(), "render_tmp"), ::testing::IsEmpty());
  // The subtitles were written before the steps and stay.
  EXPECT_EQ(testing::ReadFileOrEmpty(p.file("subtitles.srt")), "1\n00:00:00,000 --> 00:00:01,000\nUno\n\n");
}

// What the one-encode render shows and leaves: frames equal to the old look
// (steps cut from the recording, the held frame, the caption and the logo laid
// over the joined video), picture and sound together, jobs that never share
// or leave a work folder, and errors a user can read.
using ::testing::IsEmpty;

constexpr int kW = 320, kH = 180;

// A 4 s recording cut into two steps; the first voice outlasts its picture
// by 0.6 s, so step 1 holds its last frame 0.75 s and step 2 starts at 2.75 s.
struct TwoStepProject {
  explicit TwoStepProject(const std::string& folder = "") {
    dir = folder.empty() ? root.path() : root.file(folder);
    EXPECT_FALSE(base::MkdirAll(base::JoinPath(dir, "audio")));
    testing::MakeTestVideo(file("raw_capture.mp4"), 4, kW, kH);
    testing::MakeTestWav(file("audio/seg_001.wav"), 2.6);
    check::MakeLogo(file("logo.png"), 64, 32);
  }
  std::string file(const std::string& name) const { return base::JoinPath(dir, name); }
  AssembleRequest request(const std::string& output, bool burn, bool watermark) const {
    AssembleRequest r;
    r.project_dir = dir;
    r.raw_video_path = file("raw_capture.mp4");
    r.output_file_name = output;
    r.burn_subtitles = burn;
    r.segments = {step(1, 0, 2, "Abre el menú Archivo", file("audio/seg_001.wav")), step(2, 2, 4, "Pulsa Guardar")};
    if (watermark) {
      BrandKitOptions kit;
      kit.enabled = true;
      kit.watermark_enabled = true;
      kit.logo_path = file("logo.png");
      kit.watermark_position = "top-right";
      kit.watermark_scale = 0.2;
      r.brand_kit = kit;
    }
    return r;
  }
  TempDir root;
  std::string dir;
};

AssembleResult render(const AssembleRequest& req) {
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? *r : AssembleResult{};
}

double frameDiff(const std::string& a, double ta, const std::string& b, double tb) {
  return check::MeanDiff(check::GreyFrame(a, ta, kW, kH), check::GreyFrame(b, tb, kW, kH));
}

TEST(OneEncodeRender, FramesMatchTheRecordingAndTheOldBurnedLook) {
  TwoStepProject p;
  const AssembleResult plain = render(p.request("plain.mp4", false, false));
  const AssembleResult burned = render(p.request("burned.mp4", true, true));
  ASSERT_FALSE(plain.video_path.empty());
  ASSERT_FALSE(burned.video_path.empty());
  EXPECT_DOUBLE_EQ(burned.total_duration_sec, 4.75);
  EXPECT_NEAR(check::Duration(burned.video_path), 4.75, 0.1);
  // Picture and sound end together: each step's sound is cut to its frames.
  auto streams = check::Streams(burned.video_path);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_NEAR(streams[0].duration, streams[1].duration, 0.05);

  // Step boundaries: the steps are cut from the recording where they start,
  // and the held frame is step 1's last one.
  const std::string raw = p.file("raw_capture.mp4");
  const struct { double out, raw; } cuts[] = {{0.5, 0.5}, {1.9, 1.9}, {2.4, 1.967}, {2.9, 2.15}, {4.5, 3.75}};
  for (const auto& c : cuts) EXPECT_LT(frameDiff(plain.video_path, c.out, raw, c.raw), 4.0) << "at " << c.out;
  // A frame a few frames off is far away (the check can fail).
  EXPECT_GT(frameDiff(plain.video_path, 2.9, raw, 2.25), 4.5);
  EXPECT_GT(frameDiff(plain.video_path, 2.4, raw, 1.85), 4.5);

  // The old way: the caption and the logo laid over the joined video in one
  // more encode. The one-encode render must look the same.
  BrandKitOptions kit = *p.request("", true, true).brand_kit;
  const std::string reference = p.file("reference.mp4");
  const std::string joinedCaptions = p.file("joined.ass");
  testing::WriteFile(joinedCaptions,
                     FormatBurnASS({{1, 0, 2.75, "Abre el menú Archivo", 0.75}, {2, 2.75, 4.75, "Pulsa Guardar", 0}}));
  testing::RunFFmpeg({"-i", plain.video_path, "-i", p.file("logo.png"), "-filter_complex",
                      BuildWatermarkOverlayFilter(1, "0:v", "v_wm", kW, kit) + ";[v_wm]" +
                          SubtitlesFilter(joinedCaptions) + ",fps=30,format=yuv420p[v_final]",
                      "-map", "[v_final]", "-c:v", "libx264", "-preset", "veryfast", "-crf", "16", reference});
  for (double t : {0.5, 1.9, 2.4, 2.9, 4.5}) {
    EXPECT_LT(frameDiff(burned.video_path, t, reference, t), 2.0) << "at " << t;
    EXPECT_GT(frameDiff(burned.video_path, t, plain.video_path, t), 1.0) << "no caption or logo at " << t;
  }
  EXPECT_THAT(testing::EntriesStartingWith(p.dir, "render_tmp"), IsEmpty());
}

// The brand cards show their own logo: the watermark is laid over the steps
// only. The captions start with the steps: the last intro frame has none.
TEST(OneEncodeRender, CardsCarryNoWatermarkAndCaptionsStartAfterTheIntro) {
  TwoStepProject p;
  auto withCards = [&](const std::string& output, bool burn, bool watermark) {
    AssembleRequest req = p.request(output, burn, true);
    req.brand_kit->watermark_enabled = watermark;
    req.brand_kit->watermark_scale = 0.35;
    req.brand_kit->brand_name = "Acme";
    req.brand_kit->intro_enabled = true;  // the default 2.5 s card
    req.brand_kit->outro_enabled = true;
    req.brand_kit->outro_duration_sec = 1;
    return render(req);
  };
  const AssembleResult full = withCards("full.mp4", true, true);
  const AssembleResult bare = withCards("bare.mp4", true, false);
  const AssembleResult silent = withCards("silent.mp4", false, true);
  ASSERT_FALSE(full.video_path.empty());
  ASSERT_FALSE(bare.video_path.empty());
  ASSERT_FALSE(silent.video_path.empty());
  EXPECT_DOUBLE_EQ(full.total_duration_sec, 8.25);
  EXPECT_EQ(full.applied_effects, (std::vector<std::string>{"Marca de agua", "Intro de marca", "Outro de marca"}));

  // Intro (0-2.5 s) and outro (7.25-8.25 s) frames are the same with or
  // without the watermark; a step's frame is not.
  for (double t : {0.2, 1.2, 2.45, 7.6, 8.0}) {
    EXPECT_LT(frameDiff(full.video_path, t, bare.video_path, t), 1.0) << "a watermark on the card at " << t;
  }
  for (double t : {3.0, 6.0}) {
    EXPECT_GT(frameDiff(full.video_path, t, bare.video_path, t), 2.0) << "no watermark on the step at " << t;
  }
  // The last intro frame (2.467 s: a seek gives the first frame from the time
  // asked) has no caption; the first step's first ones do.
  EXPECT_LT(frameDiff(full.video_path, 2.45, silent.video_path, 2.45), 1.0) << "a caption on the intro";
  EXPECT_GT(frameDiff(full.video_path, 2.55, silent.video_path, 2.55), 1.0) << "no caption on the first step";
}

// A burning request over a flat grey recording of `size` and `sec` seconds, so
// that a caption is all a frame shows.
AssembleRequest burnedOverGrey(const TempDir& dir, const std::string& size, double sec) {
  AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = dir.file("raw_capture.mp4");
  req.burn_subtitles = true;
  testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=" + size + ":r=30:d=" + std::to_string(sec), "-c:v",
                      "libx264", "-pix_fmt", "yuv420p", req.raw_video_path});
  return req;
}

// Tutorial captions name buttons in angle brackets and paths with
// backslashes: the burned caption reads exactly as typed (tesseract reads the
// frame back), and subtitles.srt keeps the raw text for other players.
TEST(OneEncodeRender, BurnedCaptionsShowTheirTextExactly) {
  TempDir dir;
  AssembleRequest req = burnedOverGrey(dir, "1280x720", 3);
  const std::string captions[] = {"Pulsa <Guardar> {ahora} --> fin", "Abre C:\\nuevo\\Notas y \\h"};
  req.segments = {step(1, 0, 1.5, captions[0]), step(2, 1.5, 3, captions[1])};
  const AssembleResult r = render(req);
  ASSERT_FALSE(r.video_path.empty());
  EXPECT_EQ(check::ReadText(r.video_path, 0.75), captions[0]);
  EXPECT_EQ(check::ReadText(r.video_path, 2.25), captions[1]);
  EXPECT_EQ(testing::ReadFileOrEmpty(r.subtitles_path), "1\n00:00:00,000 --> 00:00:01,500\n" + captions[0] +
                                                            "\n\n2\n00:00:01,500 --> 00:00:03,000\n" + captions[1] +
                                                            "\n\n");
}

// A caption of two lines sits on one box: every row of the box spans the same
// columns and has the same shade (one box per line would leave a narrower
// first line and a darker band where the boxes overlap).
TEST(OneEncodeRender, ACaptionOfTwoLinesHasOneBox) {
  constexpr int w = 640, h = 360;
  TempDir dir;
  AssembleRequest req = burnedOverGrey(dir, "640x360", 1.5);
  req.segments = {step(1, 0, 1.5, "Guarda\nel proyecto con todos sus cambios")};
  const AssembleResult r = render(req);
  ASSERT_FALSE(r.video_path.empty());
  const std::string frame = check::GreyFrame(r.video_path, 0.75, w, h);
  ASSERT_EQ(frame.size(), size_t(w * h));
  auto at = [&](int x, int y) { return static_cast<int>(static_cast<unsigned char>(frame[y * w + x])); };
  // Grey 128 under the half-transparent dark box reads about 75.
  auto isBox = [](int v) { return v >= 60 && v <= 92; };
  struct Row {
    int y, left, right;
  };
  std::vector<Row> rows;
  for (int y = 0; y < h; ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < w; ++x) {
      if (!isBox(at(x, y))) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left >= 0 && right - left > 20) rows.push_back({y, left, right});
  }
  ASSERT_GT(rows.size(), 30u) << "no box of two lines";
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].y, rows[i - 1].y + 1) << "the box is cut at " << rows[i].y;
  const Row& first = rows.front();
  for (const Row& row : rows) {
    EXPECT_NEAR(row.left, first.left, 1) << "row " << row.y;
    EXPECT_NEAR(row.right, first.right, 1) << "row " << row.y;
    EXPECT_NEAR(at(first.left + 3, row.y), at(first.left + 3, first.y), 4) << "a darker band at row " << row.y;
  }
}

// A folder name may hold a backslash: it is part of the name here, and both
// the subtitles filter and the concat list must name the right files.
TEST(OneEncodeRender, AFolderWithABackslashRendersItsSubtitles) {
  TwoStepProject p("demo\\tutorial");
  const AssembleResult plain = render(p.request("plain.mp4", false, false));
  const AssembleResult burned = render(p.request("burned.mp4", true, false));
  ASSERT_FALSE(burned.video_path.empty());
  EXPECT_NEAR(check::Duration(burned.video_path), 4.75, 0.1);
  EXPECT_GT(frameDiff(burned.video_path, 0.5, plain.video_path, 0.5), 1.0) << "the caption is missing";
}

TEST(OneEncodeRender, TwoRendersOfOneProjectAtOnceAreBothWhole) {
  TwoStepProject p;
  std::vector<base::Result<AssembleResult>> results(2, base::Result<AssembleResult>(AssembleResult{}));
  std::thread other(
      [&] { results[1] = Assembler().AssembleSegments(base::Context::Background(), p.request("", true, true)); });
  results[0] = Assembler().AssembleSegments(base::Context::Background(), p.request("", true, true));
  other.join();
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->video_path, p.file("tutorial_final.mp4"));
    EXPECT_NEAR(check::Duration(r->video_path), r->total_duration_sec, 0.1);
  }
  EXPECT_EQ(check::Streams(p.file("tutorial_final.mp4")).size(), 2u);
  EXPECT_THAT(testing::EntriesStartingWith(p.dir, "render_tmp"), IsEmpty());
}

// A small file system of its own (root only; skipped elsewhere).
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size) {
    EXPECT_FALSE(base::MkdirAll(path_));
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  TempDir root_;
  std::string path_ = root_.file("disk");
  bool mounted_ = false;
};

TEST(OneEncodeRender, AFullDiskSaysSoAndLeavesNothing) {
  SmallDisk disk("160k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  TwoStepProject source;
  AssembleRequest req = source.request("", true, false);
  req.project_dir = disk.path();  // the recording and the voices stay outside
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_FALSE(r.ok());
  // The folder named is the project's, the one the user knows.
  EXPECT_THAT(r.error().text(), ::testing::MatchesRegex("error renderizando segmento [12]: no queda espacio en el "
                                                        "disco en " +
                                                        disk.path()));
  EXPECT_FALSE(base::PathExists(base::JoinPath(disk.path(), "tutorial_final.mp4")));
  EXPECT_THAT(testing::EntriesStartingWith(disk.path(), "render_tmp"), IsEmpty());
}

// A failure at the very end leaves the earlier good video as it was.
TEST(OneEncodeRender, AFailedRenderNeverReplacesTheFinalVideo) {
  TwoStepProject p;
  const AssembleResult good = render(p.request("", false, false));
  ASSERT_FALSE(good.video_path.empty());
  const int64_t size = base::FileSize(good.video_path);
  // A voice that is not a sound file: the sound of step 1 cannot be made.
  testing::WriteFile(p.file("audio/seg_001.wav"), "RIFF but not a sound");
  auto r = Assembler().AssembleSegments(base::Context::Background(), p.request("", false, false));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::StartsWith(r.error().text(), "error renderizando segmento 1: exit status ")) << r.error().text();
  EXPECT_LT(r.error().text().size(), 300u);
  EXPECT_EQ(base::FileSize(good.video_path), size);
  EXPECT_EQ(check::Streams(good.video_path).size(), 2u);
  EXPECT_THAT(testing::EntriesStartingWith(p.dir, "render_tmp"), IsEmpty());
}

}  // namespace
}  // namespace korvel::render
