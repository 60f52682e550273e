#include <gtest/gtest.h>

#include "render/burn_captions.h"
#include "render/clip_jobs.h"
#include "render/overlay.h"
#include "render/picture_run.h"

namespace korvel::render {
namespace {

using Args = std::vector<std::string>;

// A step of `picture` seconds of the recording from `start`, held to `output`.
StepClipPlan stepAt(int n, double start, double picture, double output, std::string caption = "") {
  StepClipPlan p;
  p.raw_video = "raw.mp4";
  p.start_sec = start;
  p.picture_sec = picture;
  p.output_sec = output;
  p.freeze_sec = output - picture;
  p.clip_path = "/w/part_00" + std::to_string(n) + ".mp4";
  p.caption = std::move(caption);
  if (!p.caption.empty()) p.subtitles_path = "/w/part_00" + std::to_string(n) + ".ass";
  return p;
}

std::vector<std::pair<size_t, size_t>> spans(const std::vector<PictureRun>& runs) {
  std::vector<std::pair<size_t, size_t>> out;
  for (const auto& r : runs) out.emplace_back(r.first, r.count);
  return out;
}

TEST(PictureRuns, ConsecutiveStepsSharedOutByLengthAndBrokenWhereTheyDoNotFollow) {
  const std::vector<StepClipPlan> even = {stepAt(1, 0, 6, 6), stepAt(2, 6, 6, 6), stepAt(3, 12, 6, 6),
                                          stepAt(4, 18, 6, 6)};
  using Spans = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(spans(PictureRuns(even, 1)), (Spans{{0, 4}}));
  EXPECT_EQ(spans(PictureRuns(even, 2)), (Spans{{0, 2}, {2, 2}}));
  EXPECT_EQ(spans(PictureRuns(even, 4)), (Spans{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(spans(PictureRuns(even, 9)), (Spans{{0, 1}, {1, 1}, {2, 1}, {3, 1}})) << "never a run without steps";
  // A long step weighs more: it gets a run of its own.
  const std::vector<StepClipPlan> uneven = {stepAt(1, 0, 12, 12), stepAt(2, 12, 2, 2), stepAt(3, 14, 2, 6),
                                            stepAt(4, 16, 2, 4)};
  EXPECT_EQ(spans(PictureRuns(uneven, 2)), (Spans{{0, 1}, {1, 3}}));
  // A jump back, a long gap or a large overlap in the recording starts a run.
  const std::vector<StepClipPlan> jumps = {stepAt(1, 10, 2, 2), stepAt(2, 0, 2, 2), stepAt(3, 5, 2, 2),
                                           stepAt(4, 6, 2, 2), stepAt(5, 8.2, 2, 2)};
  EXPECT_EQ(spans(PictureRuns(jumps, 1)), (Spans{{0, 1}, {1, 1}, {2, 1}, {3, 2}}));
  EXPECT_TRUE(PictureRuns({}, 3).empty());
}

TEST(PictureRuns, ARunTakesItsFirstStepsNamesAndABurnFileOnlyWithACaption) {
  const std::vector<StepClipPlan> steps = {stepAt(1, 0, 2, 2), stepAt(2, 2, 2, 2, "Dos"), stepAt(3, 4, 2, 2),
                                           stepAt(4, 6, 2, 2)};
  const auto runs = PictureRuns(steps, 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (PictureRun{0, 2, "/w/part_001.mp4", "/w/part_001.ass"}));
  EXPECT_EQ(runs[1], (PictureRun{2, 2, "/w/part_003.mp4", ""}));
}

// Each caption covers exactly its own step's frames: a step of 5.15 s has 155
// frames, so the next starts at 155/30 = 5.1667 s, its caption at 5.16 s
// (after the frame at 5.1333 s).
TEST(RunBurnDocument, EachCaptionFromItsStepsFirstFrameToTheNextStepsFirst) {
  const std::vector<StepClipPlan> steps = {stepAt(1, 0, 4, 5.15, "Uno"), stepAt(2, 4, 3, 3, ""),
                                           stepAt(3, 7, 2, 2.5, "Tres")};
  const PictureRun run{0, 3, "/w/part_001.mp4", "/w/part_001.ass"};
  EXPECT_EQ(RunStepOffsets(steps, run), (std::vector<double>{0, 155 / 30.0, 245 / 30.0}));
  EXPECT_EQ(RunBurnDocument(steps, run),
            FormatBurnASS({{0, 0, 5.16, "Uno", 0}, {0, 5.16, 8.16, "", 0}, {0, 8.16, 245 / 30.0 + 2.5, "Tres", 0}}));
  // A run of one step burns what the step's own file burns.
  TimelineEntry own;
  own.Text = "Uno";
  EXPECT_EQ(RunBurnDocument(steps, {0, 1, "", ""}), StepBurnDocument(own, 5.15));
}

TEST(PictureRunArgs, OneDecodeSplitIntoTheStepsThenTheWatermarkAndCaptionsOverTheRun) {
  std::vector<StepClipPlan> steps = {stepAt(1, 2, 4, 5.15, "Uno"), stepAt(2, 6, 3, 3, "Dos")};
  for (auto& s : steps) {
    s.watermark_logo = "logo.png";
    s.frame_width = 1280;
  }
  steps[1].webcam = "cam.mp4";
  const PictureRun run{0, 2, "/w/part_001.mp4", "/w/run.ass"};
  const std::string cam = BuildWebcamOverlayFilter(1, "v_base_1", "v_out_1", 0, steps[1].webcam_config, "cam_circ_1");
  const std::string wm = BuildWatermarkOverlayFilter(2, "v_run", "v_wm", 1280, steps[0].brand_kit);
  EXPECT_EQ(PictureRunArgs(steps, run, 3),
            (Args{"-y",
                  "-filter_complex_threads",
                  "3",
                  "-threads",
                  "3",
                  "-ss",
                  "2.000",
                  "-t",
                  "7.000",
                  "-i",
                  "raw.mp4",
                  "-threads",
                  "3",
                  "-ss",
                  "6.000",
                  "-t",
                  "3.000",
                  "-i",
                  "cam.mp4",
                  "-i",
                  "logo.png",
                  "-filter_complex",
                  "[0:v]split=2[s0][s1];"
                  "[s0]trim=start=0.000:duration=4.000,setpts=PTS-STARTPTS,fps=30,"
                  "tpad=stop_mode=clone:stop_duration=1.150,format=yuv420p[v_base_0];"
                  "[v_base_0]trim=duration=5.150[b0];"
                  "[s1]trim=start=4.000:duration=3.000,setpts=PTS-STARTPTS,fps=30,format=yuv420p[v_base_1];" +
                      cam + ";[v_out_1]trim=duration=3.000[b1];[b0][b1]concat=n=2:v=1:a=0[v_run];" + wm +
                      ";[v_wm]subtitles='/w/run.ass',format=yuv420p[v_final]",
                  "-map",
                  "[v_final]",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-crf",
                  "16",
                  "-r",
                  "30",
                  "-video_track_timescale",
                  "15360",
                  "-threads",
                  "3",
                  "/w/part_001.mp4"}));
  // A run of one step is the step's own clip, with its threads bounded.
  Args alone = StepClipArgs(steps[0]);
  alone.insert(alone.begin() + 1, {"-filter_complex_threads", "2", "-threads", "2"});
  alone.insert(alone.end() - 1, {"-threads", "2"});
  EXPECT_EQ(PictureRunArgs(steps, {0, 1, "/w/part_001.mp4", "/w/part_001.ass"}, 2), alone);
}

TEST(RenderShare, EveryCoreBusyWithTheFewestThreadsWithinTheMemoryBudget) {
  constexpr int64_t GB = int64_t{1} << 30;
  const struct {
    int cores;
    int64_t budget;
    int width, height, clips;
    RenderShare share;
  } cases[] = {
      {1, GB, 1280, 720, 10, {1, 1}},
      {2, GB, 1280, 720, 10, {2, 1}},  // not one at a time beside an idle core
      {4, GB, 1280, 720, 10, {4, 1}},
      {8, GB, 1280, 720, 10, {4, 2}},  // 5 × 1 thread would outgrow the budget
      {15, GB, 1280, 720, 10, {5, 3}},
      {15, GB, 1280, 720, 2, {2, 7}},  // two steps: two FFmpegs share the cores
      {15, GB, 1920, 1080, 10, {2, 7}},
      {15, GB / 4, 1920, 1080, 10, {1, 15}},  // the budget holds one: it gets every core
      {2, 0, 1280, 720, 10, {1, 2}},  // no memory to spare: one at a time still runs
  };
  for (const auto& c : cases) {
    const RenderShare got = renderShare(c.cores, c.budget, c.width, c.height, c.clips);
    EXPECT_EQ(got, c.share) << c.cores << " cores, " << c.width << "x" << c.height << ", " << c.clips
                            << " clips: " << got.workers << " x " << got.threads;
    EXPECT_LE(got.workers * got.threads, c.cores);
    if (got.workers > 1) {
      EXPECT_LE(got.workers * PictureProcessBytes(c.width, c.height, got.threads), c.budget);
    }
  }
}

}  // namespace
}  // namespace korvel::render
