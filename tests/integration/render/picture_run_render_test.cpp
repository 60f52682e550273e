// A render whose steps are made in one run looks, frame by frame, like the
// render that makes each step as a clip of its own: the same frames in the
// same places, each held frame, outline, bubble, watermark and caption on the
// frames of its own step.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/context.h"
#include "base/files.h"
#include "media/ffmpeg.h"
#include "render/assembler.h"
#include "render/merged_runs.h"
#include "render/step_args.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;

constexpr int kW = 320, kH = 180;
constexpr size_t kFrameBytes = size_t{kW} * kH;

SegmentInput step(int id, double start, double end, std::string caption, std::string audio = "") {
  SegmentInput s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.caption = std::move(caption);
  s.audio_path = std::move(audio);
  return s;
}

// Every frame of the video, grey, one after another.
std::vector<std::string> greyFrames(const std::string& video, const std::string& raw) {
  testing::RunFFmpeg({"-y", "-i", video, "-vf", "format=gray", "-f", "rawvideo", raw});
  const std::string all = testing::ReadFileOrEmpty(raw);
  std::vector<std::string> frames;
  for (size_t at = 0; at + kFrameBytes <= all.size(); at += kFrameBytes) frames.push_back(all.substr(at, kFrameBytes));
  return frames;
}

// Pixels more than 48 grey levels apart: encoding leaves few, a caption's
// letters or the recording's moving pattern many.
size_t farPixels(const std::string& a, const std::string& b) {
  size_t far = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])) > 48) ++far;
  }
  return far;
}

TEST(PictureRunRender, OneRunOfEveryStepShowsWhatAClipOfEachStepShows) {
  testing::TempDir dir;
  ASSERT_FALSE(base::MkdirAll(dir.file("audio")));
  testing::MakeTestVideo(dir.file("raw_capture.mp4"), 6, kW, kH);
  testing::MakeTestVideo(dir.file("webcam_raw.mp4"), 6, 160, 120);
  testing::MakeTestWav(dir.file("audio/seg_001.wav"), 2.1);  // outlasts its picture: held frames
  testing::MakeTestWav(dir.file("audio/seg_003.wav"), 1.9);
  check::MakeLogo(dir.file("logo.png"), 64, 32);

  AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = dir.file("raw_capture.mp4");
  req.burn_subtitles = true;
  req.highlight_areas = true;
  req.segments = {step(1, 0, 1.5, "Uno", dir.file("audio/seg_001.wav")), step(2, 1.5, 3, "Dos"),
                  step(3, 3, 4.5, "Tres", dir.file("audio/seg_003.wav")), step(4, 4.5, 6, "")};
  req.segments[1].highlight_box = HighlightBox{0.1, 0.1, 0.4, 0.4};
  WebcamConfig cam;
  cam.enabled = true;
  cam.size = 120;
  req.webcam = cam;
  BrandKitOptions kit;
  kit.enabled = true;
  kit.watermark_enabled = true;
  kit.logo_path = dir.file("logo.png");
  req.brand_kit = kit;

  auto renderWith = [&](RenderShare share, const std::string& name) {
    req.output_file_name = name;
    auto r = Assembler(media::DetectFFmpeg, share).AssembleSegments(base::Context::Background(), req);
    EXPECT_TRUE(r.ok()) << r.error().text();
    return r.ok() ? *r : AssembleResult{};
  };
  const AssembleResult run = renderWith({1, 2}, "run.mp4");  // one run of four steps
  const AssembleResult apart = renderWith({4, 1}, "apart.mp4");  // four runs of one step
  ASSERT_FALSE(run.video_path.empty());
  ASSERT_FALSE(apart.video_path.empty());
  EXPECT_EQ(run.applied_effects, apart.applied_effects);
  EXPECT_DOUBLE_EQ(run.total_duration_sec, apart.total_duration_sec);
  EXPECT_GT(run.freeze_added_sec, 0.5);
  EXPECT_EQ(check::DecodeErrors(run.video_path), "");
  const auto runStreams = check::Streams(run.video_path);
  const auto apartStreams = check::Streams(apart.video_path);
  ASSERT_EQ(runStreams.size(), 2u);
  ASSERT_EQ(apartStreams.size(), 2u);
  for (size_t s = 0; s < 2; ++s) EXPECT_NEAR(runStreams[s].duration, apartStreams[s].duration, 1e-3) << s;

  const auto a = greyFrames(run.video_path, dir.file("run.gray"));
  const auto b = greyFrames(apart.video_path, dir.file("apart.gray"));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 150u);
  // The same frame encoded twice differs by about a grey level and in hardly
  // any pixel by much; the neighbouring frame (another moment of the
  // recording, another caption) in hundreds, so a frame out of place or a
  // caption on the wrong step's frame shows.
  size_t moving = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_LT(check::MeanDiff(a[i], b[i]), 1.2) << "frame " << i;
    EXPECT_LE(farPixels(a[i], b[i]), 8u) << "frame " << i;
    if (i + 1 < b.size() && farPixels(a[i], b[i + 1]) > 100) ++moving;
  }
  EXPECT_GT(moving, a.size() / 2) << "the check cannot tell neighbouring frames apart";
}

// The step sounds made by one FFmpeg are the very samples each step's own
// FFmpeg makes: a voice padded, a voice cut, silence, a voice over the
// recording's microphone.
TEST(MergedRuns, TheStepSoundsOfOneFFmpegAreThoseOfAnFFmpegEach) {
  testing::TempDir dir;
  testing::MakeTestWav(dir.file("v1.wav"), 1.2);
  testing::MakeTestWav(dir.file("v2.wav"), 2.5, 48000);
  testing::MakeTestVideo(dir.file("mic.mp4"), 4, 64, 36, true);
  std::vector<StepClipPlan> steps(4);
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].start_sec = 0.5 * static_cast<double>(i);
    steps[i].output_sec = 1.5 + 0.1 * static_cast<double>(i);
  }
  steps[0].voice = dir.file("v1.wav");
  steps[1].voice = dir.file("v2.wav");
  steps[3].voice = dir.file("v1.wav");
  steps[3].multitrack = true;
  steps[3].mic = dir.file("mic.mp4");
  steps[3].mix.auto_ducking = true;
  std::vector<std::vector<std::string>> runs;
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].sound_path = dir.file("apart_" + std::to_string(i) + ".wav");
    testing::RunFFmpeg(StepSoundArgs(steps[i]));
    steps[i].sound_path = dir.file("merged_" + std::to_string(i) + ".wav");
    runs.push_back(StepSoundArgs(steps[i]));
  }
  testing::RunFFmpeg(MergeFFmpegRuns(runs));
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string apart = testing::ReadFileOrEmpty(dir.file("apart_" + std::to_string(i) + ".wav"));
    ASSERT_GT(apart.size(), 44u) << i;
    EXPECT_TRUE(apart == testing::ReadFileOrEmpty(dir.file("merged_" + std::to_string(i) + ".wav"))) << "step " << i;
  }
}

}  // namespace
}  // namespace korvel::render
