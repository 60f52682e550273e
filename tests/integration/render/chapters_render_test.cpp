// The chapters of a finished video, as a player lists them: one a step with
// its title, after the brand intro's, each starting on its step's first
// frame. The recording is a brightness ramp, so each frame of the final
// video tells which moment of the recording it shows.
#include <gtest/gtest.h>

#include "base/context.h"
#include "base/files.h"
#include "render/assembler.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;

constexpr int kW = 128, kH = 72;
constexpr size_t kFrameBytes = size_t{kW} * kH;
constexpr double kFrame = 1 / 30.0;

// The recording second each frame of `video` shows (a card shows about 0).
std::vector<double> recordingSeconds(const std::string& video, const std::string& raw) {
  korvel::testing::RunFFmpeg({"-y", "-i", video, "-vf", "format=gray", "-f", "rawvideo", raw});
  const std::string all = korvel::testing::ReadFileOrEmpty(raw);
  std::vector<double> out;
  for (size_t at = 0; at + kFrameBytes <= all.size(); at += kFrameBytes) {
    // A corner under the card's top bar, away from its title.
    double sum = 0;
    for (int y = 12; y < 20; ++y) {
      for (int x = 4; x < 20; ++x) sum += static_cast<unsigned char>(all[at + size_t(y) * kW + size_t(x)]);
    }
    out.push_back(check::RampSecond(static_cast<int>(sum / (8 * 16) + 0.5)));
  }
  return out;
}

TEST(ChaptersRender, EachStepIsAChapterStartingOnItsFirstFrameAfterTheIntro) {
  korvel::testing::TempDir dir;
  ASSERT_FALSE(base::MkdirAll(dir.file("audio")));
  check::MakeBrightnessRamp(dir.file("raw_capture.mp4"), 7, kW, kH);
  korvel::testing::MakeTestWav(dir.file("audio/seg_001.wav"), 2.6);  // 0.6 s held
  AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = dir.file("raw_capture.mp4");
  const char* captions[] = {"Abrir el panel", "", "Guardar: 100% = listo"};
  for (int i = 0; i < 3; ++i) {
    SegmentInput s;
    s.id = i + 1;
    s.start_sec = 1.0 + 2 * i;
    s.end_sec = 3.0 + 2 * i;
    s.caption = captions[i];
    req.segments.push_back(s);
  }
  req.segments[0].audio_path = dir.file("audio/seg_001.wav");
  BrandKitOptions kit;
  kit.enabled = true;
  kit.brand_name = "Acme";
  kit.intro_enabled = true;
  kit.intro_duration_sec = 2;
  kit.outro_enabled = true;
  kit.outro_duration_sec = 1.5;
  req.brand_kit = kit;
  auto made = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_TRUE(made.ok()) << made.error().text();

  const auto chapters = check::Chapters(made->video_path);
  ASSERT_EQ(chapters.size(), 4u);
  EXPECT_EQ(chapters[0].title, "Introducción");
  EXPECT_EQ(chapters[1].title, "Abrir el panel");
  EXPECT_EQ(chapters[2].title, "Paso 2");
  EXPECT_EQ(chapters[3].title, "Guardar: 100% = listo");
  EXPECT_DOUBLE_EQ(chapters[0].start, 0);
  EXPECT_NEAR(chapters[3].end, check::Duration(made->video_path), 2 * kFrame);
  // The frame each step starts on: the first that shows its start in the recording.
  const std::vector<double> shown = recordingSeconds(made->video_path, dir.file("frames.gray"));
  ASSERT_GT(shown.size(), 200u);
  size_t frame = 0;
  for (int k = 0; k < 3; ++k) {
    const double start = req.segments[size_t(k)].start_sec;
    while (frame < shown.size() && shown[frame] < start - 0.05) ++frame;
    ASSERT_LT(frame, shown.size()) << "step " << k + 1;
    EXPECT_NEAR(chapters[size_t(k) + 1].start, static_cast<double>(frame) * kFrame, kFrame + 1e-3) << "step " << k + 1;
  }
  // The player's copy and the description's.
  EXPECT_EQ(made->chapters_description,
            "00:00 Introducción\n00:02 Abrir el panel\n00:04 Paso 2\n00:06 Guardar: 100% = listo");
  const std::string vtt = korvel::testing::ReadFileOrEmpty(dir.file("chapters.vtt"));
  EXPECT_EQ(vtt.rfind("WEBVTT\n\n1\n00:00:00.000 --> 00:00:02.000\nIntroducción\n\n2\n00:00:02.000 --> ", 0), 0u)
      << vtt;
  // The chapter track is not a stream a player plays.
  EXPECT_EQ(check::Streams(made->video_path).size(), 2u);
}

}  // namespace
}  // namespace korvel::render
