// A step's edits in its command lines: the cut frames left out, the solid
// boxes drawn over the recording's frame, and the timing of what is left.
#include "render/step_edits.h"

#include <gtest/gtest.h>

#include "project/click_log.h"
#include "render/picture_run.h"
#include "render/render_plan.h"
#include "render/zoom.h"

namespace korvel::render {
namespace {

// The step starts at second 10 and lasts 10 s, so a cut's frame is (t - 10) × 30, rounded: 12 to
// 14 gives 60 to 120, and 12.01 gives 60.3, hence 60. Each range includes its first frame and
// excludes its last, so a cut whose two ends round to the same frame is empty and dropped.
TEST(StepFrameCuts, CutsLandOnFramesInsideTheStep) {
  using Cuts = std::vector<FrameCut>;
  const struct {
    const char* what;
    std::vector<project::TimeCut> cuts;
    Cuts want;
  } cases[] = {
      {"none", {}, {}},
      {"one inside", {{12, 14}}, {{60, 120}}},
      {"ends on the nearest frame", {{12.01, 13.99}}, {{60, 120}}},
      {"clamped to the step", {{5, 10.5}, {19, 30}}, {{0, 15}, {270, 300}}},
      {"outside the step", {{1, 2}, {25, 26}}, {}},
      {"overlapping ones joined, in order", {{15, 16}, {11, 13}, {12, 14}}, {{30, 120}, {150, 180}}},
      {"shorter than a frame", {{12, 12.01}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(StepFrameCuts(10, 10, c.cuts), c.want) << c.what;
  // The end frame is not counted: 90 + 30 = 120.
  EXPECT_EQ(CutFrameCount({{30, 120}, {150, 180}}), 120);
}

// between() includes both ends, so the range 60 to 120 is written as 60 to 119. The setpts after
// it renumbers the frames that are left, otherwise the cut would remain as a gap in time. Sound is
// cut at the same frames turned into seconds, 60/30 and 120/30.
TEST(StepEditFilters, SelectSoundAndBoxes) {
  EXPECT_EQ(CutSelectFilter({}), "");
  EXPECT_EQ(CutSelectFilter({{60, 120}, {150, 180}}),
            "select='not(between(n,60,119)+between(n,150,179))',setpts=N/30/TB");
  EXPECT_EQ(CutSoundFilter({{60, 120}}), "aselect='not(between(t,2.0000,4.0000))',asetpts=N/SR/TB");

  project::Redaction r{12, 15, 0.1, 0.2, 0.3, 0.25};
  // Position and size are fractions of the frame. The width is the rounded-up right edge minus the
  // rounded-down left edge, so partly covered pixels are hidden too: on a 1366 wide frame, 136.6
  // and 546.4 become 136 and 547. The times count from the step's start and reach half a frame,
  // 1/60 s, beyond each end: 2 becomes 1.9833.
  EXPECT_EQ(RedactionFilter(10, {r}),
            "drawbox=x=floor(iw*0.100000):y=floor(ih*0.200000):w=ceil(iw*0.400000)-floor(iw*0.100000):"
            "h=ceil(ih*0.450000)-floor(ih*0.200000):color=black:t=fill:enable='between(t,1.9833,5.0167)'");
  // A box that runs off the frame stops at its edge; one without area or time draws nothing.
  project::Redaction edge{10, 11, 0.9, 0.9, 0.5, 0.5};
  // The right edge 0.9 + 0.5 is held at 1, and the start time, which would fall half a frame
  // before zero, is held at 0.
  EXPECT_EQ(RedactionFilter(10, {edge, {10, 10, 0.1, 0.1, 0.1, 0.1}, {10, 11, 0.2, 0.2, 0, 0.1}}),
            "drawbox=x=floor(iw*0.900000):y=floor(ih*0.900000):w=ceil(iw*1.000000)-floor(iw*0.900000):"
            "h=ceil(ih*1.000000)-floor(ih*0.900000):color=black:t=fill:enable='between(t,0.0000,1.0167)'");
  // A screenshot taken at one moment gets the boxes of that moment, without timing.
  EXPECT_EQ(RedactionFilterAt(16, {r}), "");
  EXPECT_EQ(RedactionFilterAt(13, {r}),
            "drawbox=x=floor(iw*0.100000):y=floor(ih*0.200000):w=ceil(iw*0.400000)-floor(iw*0.100000):"
            "h=ceil(ih*0.450000)-floor(ih*0.200000):color=black:t=fill");
}

TEST(StepEditFilters, MomentsInTheCutPicture) {
  // A cut contains its start but not its end, so second 14 is already visible again.
  const std::vector<project::TimeCut> cuts = {{12, 14}, {16, 17}};
  EXPECT_TRUE(InsideCut(12, cuts));
  EXPECT_TRUE(InsideCut(16.5, cuts));
  EXPECT_FALSE(InsideCut(14, cuts));
  // A moment inside a cut lands on the cut's start: 13 gives 2, like 12 would. Later moments lose
  // the cuts before them: 18 is 8 s into the step, minus 2 and 1, which leaves 5. A time before
  // the step gives 0.
  const struct { double t, want; } cases[] = {{10, 0}, {11, 1}, {13, 2}, {14, 2}, {15, 3}, {18, 5}, {9, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CutPictureTime(c.t, 10, cuts), c.want) << c.t;
}

// A step of 10 s with a 3 s cut and a box, in a plan and in its command line.
TEST(StepEdits, ThePlanAndTheChainOfAnEditedStep) {
  SegmentInput s;
  s.id = 1;
  s.start_sec = 10;
  s.end_sec = 20;
  s.cuts = {{12, 15}};
  s.redactions = {{16, 18, 0.5, 0.5, 0.25, 0.25}};
  RenderInputs in;
  in.steps = {s};
  in.timeline = BuildTimeline(in.steps);
  in.raw_width = 640;
  in.raw_height = 360;
  ASSERT_EQ(in.timeline.entries.size(), 1u);
  EXPECT_DOUBLE_EQ(in.timeline.total_sec, 7) << "the picture is the range minus the cut";
  EXPECT_DOUBLE_EQ(in.timeline.entries[0].FreezeSec, 0);

  AssembleRequest req;
  req.project_dir = "/p";
  req.raw_video_path = "/p/raw_capture.mp4";
  req.segments = in.steps;
  RenderPlan plan = PlanRender(req, in, "/w");
  ASSERT_EQ(plan.steps.size(), 1u);
  const StepClipPlan& p = plan.steps[0];
  EXPECT_DOUBLE_EQ(p.picture_sec, 10) << "the whole range is read";
  EXPECT_DOUBLE_EQ(p.output_sec, 7);
  EXPECT_EQ(p.cuts, (std::vector<FrameCut>{{60, 150}}));
  const std::vector<std::string> args = StepClipArgs(p);
  const auto graph = std::find(args.begin(), args.end(), "-filter_complex");
  ASSERT_NE(graph, args.end());
  // The box is drawn before select because its times count in the uncut picture: 16 to 18 is 6 to
  // 8 s into the step, although the cut moves it to 3 to 5 s. The last frame is held for 0.067 s,
  // about two frames, even with a freeze of 0, and the output's -t still ends the clip at 7 s.
  EXPECT_EQ(*(graph + 1),
            "[0:v]setpts=PTS-STARTPTS,fps=30,"
            "drawbox=x=floor(iw*0.500000):y=floor(ih*0.500000):w=ceil(iw*0.750000)-floor(iw*0.500000):"
            "h=ceil(ih*0.750000)-floor(ih*0.500000):color=black:t=fill:enable='between(t,5.9833,8.0167)',"
            "select='not(between(n,60,149))',setpts=N/30/TB,tpad=stop_mode=clone:stop_duration=0.067,"
            "format=yuv420p[v_base]");
  // The first -t belongs to the input and the next one to the output, so the second search starts
  // just after this match.
  const auto length = std::find(args.begin(), args.end(), "-t");
  ASSERT_NE(length, args.end());
  EXPECT_EQ(*(length + 1), "10.000");
  EXPECT_EQ(*(std::find(length + 1, args.end(), "-t") + 1), "7.000") << "the clip ends with the cut picture";

  // A voice longer than the cut picture holds its last frame, as for any step.
  in.steps[0].audio_dur_sec = 8;
  // The voice is compared with the 7 s that remain, not the 10 s range: 8 + 0.15 - 7 = 1.15.
  EXPECT_NEAR(BuildTimeline(in.steps).entries[0].FreezeSec, 1.15, 1e-9);
}

TEST(StepEdits, AClickInACutIsNoZoomFocus) {
  SegmentInput s;
  s.start_sec = 10;
  s.end_sec = 20;
  project::EventLog log;
  log.screen_width = 1000;
  log.screen_height = 1000;
  project::InputEvent inCut, kept;
  inCut.type = kept.type = "click";
  inCut.t = 13;
  inCut.x = inCut.y = 100;
  kept.t = 18;
  kept.x = kept.y = 700;
  log.events = {inCut, kept};
  // Without cuts both clicks count, and the focus is their mean: (100 + 700) / 2 over a screen of
  // 1000 gives 0.4. The cut from 12 to 14 then removes the click at 13, leaving 0.7.
  EXPECT_NEAR(ResolveSegmentFocus(s, log).x, 0.4, 1e-9);
  s.cuts = {{12, 14}};
  Focus f = ResolveSegmentFocus(s, log);
  ASSERT_TRUE(f.found);
  EXPECT_NEAR(f.x, 0.7, 1e-9);
  EXPECT_NEAR(f.y, 0.7, 1e-9);
}

}  // namespace
}  // namespace korvel::render
