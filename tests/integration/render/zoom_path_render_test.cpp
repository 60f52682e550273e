// The click zoom as the viewer sees it across a step change: the recording is
// a field of vertical stripes 16 pixels apart, so each frame's stripe width
// tells its zoom factor. With the two steps' clicks close together the zoom
// stays in; with them at opposite corners it dips through the whole frame
// in at most 0.6 s, slowly at the start and end of the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/context.h"
#include "media/ffmpeg.h"
#include "project/click_log.h"
#include "render/assembler.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

constexpr int kW = 640, kH = 360;
constexpr size_t kFrameBytes = size_t{kW} * kH;
constexpr double kStripePeriod = 16;
constexpr double kZoom = 1.4;

// The zoom factor of one grey frame: the mean length of the stripes crossed
// by the middle row (first and last runs, cut by the frame's edges, left out).
double stripeZoom(const std::string& frame) {
  const unsigned char* row = reinterpret_cast<const unsigned char*>(frame.data()) + size_t{kW} * (kH / 2);
  std::vector<int> edges;
  for (int x = 1; x < kW; ++x) {
    if ((row[x - 1] < 128) != (row[x] < 128)) edges.push_back(x);
  }
  if (edges.size() < 3) return 0;
  const double run = static_cast<double>(edges.back() - edges.front()) / static_cast<double>(edges.size() - 1);
  return 2 * run / kStripePeriod;
}

// The zoom of every frame of a render of two 2 s steps with one click each.
std::vector<double> zoomsAcrossStepChange(const testing::TempDir& dir, int x1, int y1, int x2, int y2) {
  const std::string raw = dir.file("raw_capture.mp4");
  testing::RunFFmpeg({"-y", "-f", "lavfi", "-i", fmt::format("color=c=white:s={}x{}:r=30:d=4", kW, kH), "-vf",
                      "geq=lum='if(lt(mod(X,16),8),30,225)':cb=128:cr=128,format=yuv420p", "-c:v", "libx264", "-crf",
                      "12", raw});
  project::EventLog log;
  log.screen_width = kW;
  log.screen_height = kH;
  log.fps = 30;
  log.events = {{0.5, "click", x1, y1, "left", "", "", ""}, {2.3, "click", x2, y2, "left", "", "", ""}};
  EXPECT_FALSE(project::SaveEventLog(dir.file("events.json"), kW, kH, 30, log.events));

  AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = raw;
  req.auto_zoom = AutoZoomConfig{true, kZoom, 0.5, ""};
  for (int i = 0; i < 2; ++i) {
    SegmentInput s;
    s.id = i + 1;
    s.start_sec = 2.0 * i;
    s.end_sec = 2.0 * (i + 1);
    req.segments.push_back(s);
  }
  auto made = Assembler().AssembleSegments(base::Context::Background(), req);
  EXPECT_TRUE(made.ok()) << made.error().text();
  if (!made.ok()) return {};
  testing::RunFFmpeg({"-y", "-i", made->video_path, "-vf", "format=gray", "-f", "rawvideo", dir.file("frames.gray")});
  const std::string all = testing::ReadFileOrEmpty(dir.file("frames.gray"));
  std::vector<double> zooms;
  for (size_t at = 0; at + kFrameBytes <= all.size(); at += kFrameBytes) {
    zooms.push_back(stripeZoom(all.substr(at, kFrameBytes)));
  }
  return zooms;
}

TEST(ZoomPathRender, ClicksCloseTogetherKeepTheZoomInAcrossTheStepChange) {
  testing::TempDir dir;
  const std::vector<double> zooms = zoomsAcrossStepChange(dir, 300, 180, 400, 180);
  ASSERT_EQ(zooms.size(), 120u);
  // Held before the change (the ramp in is over by 0.5 s) ...
  EXPECT_NEAR(zooms[45], kZoom, 0.05);
  // ... and never below 90 % of it from there to the last step's zoom-out.
  for (size_t f = 30; f < 100; ++f) EXPECT_GE(zooms[f], 0.9 * kZoom) << "frame " << f;
  // A video that starts and ends on the whole frame.
  EXPECT_NEAR(zooms.front(), 1.0, 0.05);
  EXPECT_NEAR(zooms.back(), 1.0, 0.1);
}

TEST(ZoomPathRender, ClicksFarApartDipThroughTheWholeFrameWithinSixTenthsOfASecond) {
  testing::TempDir dir;
  const std::vector<double> zooms = zoomsAcrossStepChange(dir, 60, 40, 580, 320);
  ASSERT_EQ(zooms.size(), 120u);
  // The frames that are not at the held zoom between the two holds.
  std::vector<size_t> moving;
  for (size_t f = 30; f < 100; ++f) {
    if (zooms[f] < kZoom - 0.04) moving.push_back(f);
  }
  ASSERT_FALSE(moving.empty());
  EXPECT_LE(moving.back() - moving.front() + 1, 18u) << "the move lasts at most 0.6 s";
  EXPECT_EQ(moving.back() - moving.front() + 1, moving.size()) << "one move, no pumping";
  EXPECT_GE(moving.front(), 60u) << "the camera rests until the next step starts";
  const double deepest = *std::min_element(zooms.begin() + 30, zooms.begin() + 100);
  EXPECT_LT(deepest, 1.1) << "a far move passes through the whole frame";
  // Eased: the first step of the move is smaller than the steepest one.
  double steepest = 0;
  for (size_t f = moving.front(); f <= moving.back(); ++f) steepest = std::max(steepest, zooms[f - 1] - zooms[f]);
  EXPECT_LT(zooms[moving.front() - 1] - zooms[moving.front()], steepest / 2);
}

}  // namespace
}  // namespace korvel::render
