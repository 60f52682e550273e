// The dubbed render with real FFmpeg on a tiny recording: both sync modes with
// burned subtitles, the subtitle files, the record update and cancellation.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "dub_fixture.h"
#include "dubbing/texts.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "project/dub_folders.h"
#include "support/media_check.h"

namespace korvel::dubbing::testing {
namespace {

// Each stream's type and language tag as ffprobe reads them, one a line.
std::string streamLanguages(const std::string& video) {
  std::string out;
  for (const auto& s : korvel::testing::check::Streams(video)) out += s.codec_type + "," + s.language + "\n";
  return out;
}

class RenderDubTest : public DubCloudTest {
 protected:
  void SetUp() override {
    DubCloudTest::SetUp();
    writeRecording(6, /*withAudio=*/true);
    const std::string audio = project::dubAudioDir(project(), "fr");
    ASSERT_FALSE(base::MkdirAll(audio));
    // Step 1: a voice longer than its picture; step 2: a short one; step 3: none.
    korvel::testing::MakeTestWav(base::JoinPath(audio, "seg_001.wav"), 2.4);
    korvel::testing::MakeTestWav(base::JoinPath(audio, "seg_002.wav"), 1.0);
    DubProject dub;
    dub.project_dir = project();
    dub.target_language = "fr";
    dub.sync_mode = "freeze";
    dub.segments.push_back({1, 0, 2, "", "", "Bonjour", "Salut: l'équipe 100%", "", 0});
    dub.segments.push_back({2, 2, 4, "", "", "Menu", "", "", 0});
    dub.segments.push_back({3, 4, 6, "", "", "Fin", "Fin", "", 0});
    ASSERT_FALSE(service_->SaveDub(dub));
  }
  RenderRequest request(const std::string& mode) {
    RenderRequest req;
    req.project_dir = project();
    req.target_language = "FR";
    req.sync_mode = mode;
    req.burn_subtitles = true;
    return req;
  }
  std::string langDir() const { return project::dubLangDir(project(), "fr"); }
};

TEST_F(RenderDubTest, BothModesGiveAVideoOfThePlannedLengthWithSubtitles) {
  const struct {
    const char* mode;
    bool mix;
    double total;
    double freeze;
    int speed;
  } cases[] = {
      // freeze: 2 + (2.4 - 2 + 0.15) for step 1, then 2 + 2.
      {"freeze", false, 6.55, 0.55, 0},
      // fit_speed: step 1 sped up 1.2x within its picture.
      {"fit_speed", true, 6.0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    progress_.clear();
    RenderRequest req = request(c.mode);
    req.mix_original_audio = c.mix;
    req.original_audio_volume = 1.5;
    auto result = service_->RenderDub(base::Context::Background(), req, recorder());
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(result->language, "fr");
    EXPECT_EQ(result->video_path, base::JoinPath(langDir(), "tutorial_dub_fr.mp4"));
    EXPECT_NEAR(result->total_duration_sec, c.total, 1e-9);
    EXPECT_NEAR(result->freeze_added_sec, c.freeze, 1e-9);
    EXPECT_EQ(result->speed_adjusted, c.speed);
    EXPECT_EQ(result->segments_count, 3);

    const double probed = media::ProbeVideoDuration(base::Context::Background(), result->video_path);
    EXPECT_NEAR(probed, result->total_duration_sec, 0.1);
    EXPECT_TRUE(media::HasVideoAndAudioStreams(base::Context::Background(), media::DetectFFmpeg(), result->video_path));
    EXPECT_EQ(media::ProbeVideoDimensions(base::Context::Background(), result->video_path).width, 320);
    EXPECT_THAT(korvel::testing::EntriesStartingWith(langDir(), "render_tmp"), ::testing::IsEmpty());
    // Players offer the sound track by its language: French, not "und".
    EXPECT_EQ(streamLanguages(result->video_path), "video,und\naudio,fra\n");

    const std::string srt = korvel::testing::ReadFileOrEmpty(result->subtitles_srt_path);
    const std::string vtt = korvel::testing::ReadFileOrEmpty(result->subtitles_vtt_path);
    EXPECT_EQ(srt.rfind("1\n00:00:00,000 --> 00:00:0", 0), 0u) << srt;
    EXPECT_EQ(vtt.rfind("WEBVTT\n\n1\n00:00:00.000 --> 00:00:0", 0), 0u) << vtt;
    EXPECT_NE(vtt.find("Salut: l'équipe 100%"), std::string::npos);
    EXPECT_NE(vtt.find("\n2\n"), std::string::npos);  // step 2 shows its narration

    auto saved = service_->LoadDub(project(), "fr");
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved->sync_mode, c.mode);
    EXPECT_EQ(saved->output_video_path, result->video_path);
    EXPECT_NEAR(saved->total_duration_sec, c.total, 1e-9);
    EXPECT_DOUBLE_EQ(saved->original_audio_volume, 1);
    EXPECT_TRUE(saved->burn_subtitles);

    ASSERT_GE(progress_.size(), 6u);
    EXPECT_EQ(progress_[0].title, "Calculando línea de tiempo (Francés)...");
    EXPECT_EQ(progress_[0].detail, std::string("Modo ") +
                                       (std::string(c.mode) == "freeze" ? "Pausa suave inteligente"
                                                                        : "Ajuste automático de ritmo (atempo)") +
                                       " · 3 segmentos");
    const std::string stepDetail = std::string("Paso 1 de 3 (0.0s → 2.0s)") +
                                   (std::string(c.mode) == "freeze" ? " · pausa suave +0." : " · ajuste ritmo 1.20x");
    EXPECT_EQ(progress_[1].detail.rfind(stepDetail, 0), 0u) << progress_[1].detail;
    EXPECT_EQ(progress_[progress_.size() - 2].title, "Quemando subtítulos...");
    EXPECT_EQ(progress_.back().percent, 100);
  }
}

TEST_F(RenderDubTest, WithoutBurningTheJoinIsTheFinalFile) {
  RenderRequest req = request("auto");  // not a mode: the record's "freeze" is used
  req.burn_subtitles = false;
  // Looked at when the job reports it is done, while its work folder still exists.
  bool sawWorkFolder = false, sawMerged = false;
  ProgressFunc record = recorder();
  ProgressFunc progress = [&](const std::string& title, const std::string& detail, int percent) {
    record(title, detail, percent);
    if (percent != 100) return;
    // The work folder's name goes on after "render_tmp-", so it has to be found by listing the
    // language folder.
    for (const auto& work : korvel::testing::EntriesStartingWith(langDir(), "render_tmp-")) {
      sawWorkFolder = base::PathExists(base::JoinPath(langDir(), work, "part_001.mp4"));
      sawMerged = base::PathExists(base::JoinPath(langDir(), work, "merged_no_subs.mp4"));
    }
  };
  auto result = service_->RenderDub(base::Context::Background(), req, progress);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_TRUE(sawWorkFolder);
  // part_001.mp4 shows that the folder was really in use, so the missing merged file means the
  // clips were joined straight into the final video.
  EXPECT_FALSE(sawMerged);
  EXPECT_NEAR(result->total_duration_sec, 6.55, 1e-9);
  EXPECT_NEAR(media::ProbeVideoDuration(base::Context::Background(), result->video_path), 6.55, 0.1);
  for (const auto& p : progress_) EXPECT_NE(p.title, "Quemando subtítulos...");
  EXPECT_THAT(korvel::testing::EntriesStartingWith(langDir(), "render_tmp"), ::testing::IsEmpty());
}

TEST_F(RenderDubTest, AnOddSizedSilentRecordingIsDubbedAtItsEvenFrame) {
  korvel::testing::RunFFmpeg({"-y", "-f", "lavfi", "-i", "testsrc=size=321x181:rate=30:duration=6", "-c:v", "libx264",
                              "-preset", "ultrafast", "-pix_fmt", "yuv444p", file("raw_capture.mp4")});
  // This recording has no sound: asking to mix it in must not break the render.
  RenderRequest req = request("freeze");
  req.mix_original_audio = true;
  req.original_audio_volume = 1;
  auto result = service_->RenderDub(base::Context::Background(), req);
  ASSERT_TRUE(result.ok()) << result.error().text();
  const media::Size size = media::ProbeVideoDimensions(base::Context::Background(), result->video_path);
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 180);
  EXPECT_NEAR(media::ProbeVideoDuration(base::Context::Background(), result->video_path), 6.55, 0.1);
}

// A recording FFmpeg cannot read fails the dub's first step in the dub's own
// words, one line; nothing of the video is left, the subtitles stay and the
// record keeps its old outputs.
TEST_F(RenderDubTest, ACorruptRecordingNamesTheFailedDubbedStep) {
  korvel::testing::WriteFile(base::JoinPath(project(), "raw_capture.mp4"), "this is not a video");
  auto result = service_->RenderDub(base::Context::Background(), request("freeze"));
  ASSERT_FALSE(result.ok());
  const std::string& text = result.error().text();
  EXPECT_EQ(text.rfind("error renderizando segmento doblado 1: exit status ", 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  EXPECT_EQ(text.find("ffmpeg version"), std::string::npos) << text;
  EXPECT_FALSE(base::PathExists(base::JoinPath(langDir(), "tutorial_dub_fr.mp4")));
  EXPECT_THAT(korvel::testing::EntriesStartingWith(langDir(), "render_tmp"), ::testing::IsEmpty());
  EXPECT_EQ(korvel::testing::ReadFileOrEmpty(base::JoinPath(langDir(), "subtitles_fr.srt")).rfind("1\n", 0), 0u);
  EXPECT_EQ(service_->LoadDub(project(), "fr")->output_video_path, "");
}

TEST_F(RenderDubTest, CancelledBeforeTheFirstStep) {
  // The context is already cancelled when RenderDub starts, so the outcome does not depend on
  // timing.
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  cancel();
  auto result = service_->RenderDub(ctx, request("freeze"));
  EXPECT_EQ(result.error().text(), kRenderCanceled);
  EXPECT_THAT(korvel::testing::EntriesStartingWith(langDir(), "render_tmp"), ::testing::IsEmpty());
  EXPECT_FALSE(base::PathExists(base::JoinPath(langDir(), "tutorial_dub_fr.mp4")));
  EXPECT_TRUE(base::PathExists(base::JoinPath(langDir(), "subtitles_fr.srt")));  // written before any video work
  EXPECT_EQ(service_->LoadDub(project(), "fr")->sync_mode, "freeze");
}

// Cancelled while its clips (and their burned subtitles) are made: no video,
// not even an empty one, and no work folder.
TEST_F(RenderDubTest, CancelledWhileRenderingLeavesNothing) {
  auto dub = service_->LoadDub(project(), "fr");
  ASSERT_TRUE(dub.ok());
  // By the freeze sum the held frame lasts about 900 - 2 + 0.15 = 898.15 s, long enough for the
  // render to be still running when the cancel arrives.
  dub->segments[2].audio_dur_sec = 900;  // no clip on disk: a held frame of a quarter hour
  ASSERT_FALSE(service_->SaveDub(*dub));
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  std::thread canceller;
  // The cancel function is copied through an init capture because C++17 lambdas cannot capture a
  // structured binding directly.
  ProgressFunc progress = [&, cancel = cancel](const std::string& title, const std::string&, int) {
    // The joinable check lets the first matching event alone start the thread; assigning to a
    // std::thread that is still joinable would terminate the program.
    if (title.rfind("Renderizando doblaje", 0) != 0 || canceller.joinable()) return;
    // A separate thread does the waiting, so the callback returns at once and the render gets 600
    // ms to start its FFmpeg work before the cancel.
    canceller = std::thread([cancel] {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      cancel();
    });
  };
  auto result = service_->RenderDub(ctx, request("freeze"), progress);
  // Joined before the first ASSERT, which may return early: destroying a joinable thread
  // terminates the program.
  if (canceller.joinable()) canceller.join();
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().isCanceled()) << result.error().text();
  // FFmpeg prints its banner on start; the user's message must not contain that output.
  EXPECT_EQ(result.error().text().find("ffmpeg version"), std::string::npos);
  EXPECT_FALSE(base::PathExists(base::JoinPath(langDir(), "tutorial_dub_fr.mp4")));
  EXPECT_THAT(korvel::testing::EntriesStartingWith(langDir(), "render_tmp"), ::testing::IsEmpty());
  // The stored dub must not point at a video that was never finished.
  EXPECT_EQ(service_->LoadDub(project(), "fr")->output_video_path, "");
}

}  // namespace
}  // namespace korvel::dubbing::testing
