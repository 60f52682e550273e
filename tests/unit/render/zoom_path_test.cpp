#include "render/zoom_path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/step_args.h"

namespace korvel::render {
namespace {

const AutoZoomConfig kConfig{true, 1.4, 0.5, ""};

Focus at(double x, double y) { return Focus{true, x, y}; }

// The least zoom of the path over frames [from, to).
double leastZoom(const ZoomPath& path, double from, double to) {
  double least = 10;
  for (double f = from; f < to; ++f) least = std::min(least, zoomAt(path, f).zoom);
  return least;
}

TEST(ZoomPath, AStepAloneKeepsItsOwnZoomText) {
  // A focused step between unfocused ones that last longer than the idle time.
  const std::vector<Focus> foci = {Focus{}, at(0.3, 0.7), Focus{}};
  const std::vector<double> lengths = {2.0, 5.15, 2.0};
  const ZoomPath path = PlanZoomPath(foci, lengths, kConfig);
  EXPECT_EQ(StepZoomFilter(path, 1, 1920, 1080, kConfig, 5.15, foci[1]),
            BuildAutoZoomFilter(1920, 1080, kConfig, 5.15, 0.3, 0.7));
  EXPECT_EQ(StepZoomFilter(path, 0, 1920, 1080, kConfig, 2.0, foci[0]), "");
  EXPECT_EQ(StepZoomFilter(path, 2, 1920, 1080, kConfig, 2.0, foci[2]), "");
  EXPECT_DOUBLE_EQ(zoomAt(path, 60 + 70).zoom, 1.4);
  EXPECT_DOUBLE_EQ(zoomAt(path, 59).zoom, 1.0);
}

TEST(ZoomPath, CloseFociStayZoomedAndPanWithEasedSpeed) {
  // Clicks 100 px apart on a 1920 frame, steps of 3 s each.
  const std::vector<Focus> foci = {at(0.40, 0.5), at(0.45, 0.5), at(0.50, 0.52)};
  const std::vector<double> lengths = {3.0, 3.0, 3.0};
  const ZoomPath path = PlanZoomPath(foci, lengths, kConfig);
  // From the end of the ramp in to the start of the ramp out: never below 90 %.
  EXPECT_GE(leastZoom(path, 15, 270 - 15), 0.9 * 1.4);
  EXPECT_DOUBLE_EQ(leastZoom(path, 15, 270 - 15), 1.4);
  // The camera rests on the first focus to the end of its step, then moves
  // within 0.5 s (the configured ramp), fastest in the middle.
  EXPECT_DOUBLE_EQ(zoomAt(path, 89).x, 0.40);
  EXPECT_DOUBLE_EQ(zoomAt(path, 90 + 15).x, 0.45);
  const double first = zoomAt(path, 91).x - zoomAt(path, 90).x;
  const double middle = zoomAt(path, 98).x - zoomAt(path, 97).x;
  EXPECT_GT(middle, 3 * first);
  // Whole frame at both ends of the video.
  EXPECT_DOUBLE_EQ(zoomAt(path, 0).zoom, 1.0);
  EXPECT_NEAR(zoomAt(path, 269.9).zoom, 1.0, 0.01);
}

TEST(ZoomPath, AFarFocusIsReachedThroughTheWholeFrameWithinSixTenths) {
  const std::vector<Focus> foci = {at(0.1, 0.1), at(0.9, 0.9)};
  const ZoomPath path = PlanZoomPath(foci, {3.0, 3.0}, kConfig);
  const auto dip = std::find_if(path.pieces.begin(), path.pieces.end(),
                                [](const ZoomPiece& p) { return p.shape == ZoomPiece::Shape::Dip; });
  ASSERT_NE(dip, path.pieces.end());
  EXPECT_DOUBLE_EQ(dip->from, 90);
  EXPECT_LE(dip->to - dip->from, kZoomMoveMaxSec * 30);
  EXPECT_NEAR(zoomAt(path, (dip->from + dip->to) / 2).zoom, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(zoomAt(path, dip->to).x, 0.9);
}

TEST(ZoomPath, AnIdleGapLetsTheZoomLeaveAShortOneHoldsIt) {
  const struct {
    double gapSec;
    bool joined;
  } cases[] = {{1.0, true}, {1.4, true}, {1.5, false}, {4.0, false}};
  for (const auto& c : cases) {
    const std::vector<Focus> foci = {at(0.4, 0.5), Focus{}, at(0.45, 0.5)};
    const std::vector<double> lengths = {3.0, c.gapSec, 3.0};
    const ZoomPath path = PlanZoomPath(foci, lengths, kConfig);
    const double gapFrom = 90, gapTo = 90 + FrameCount(c.gapSec);
    EXPECT_EQ(leastZoom(path, gapFrom, gapTo) == 1.4, c.joined) << c.gapSec;
    EXPECT_EQ(path.alone[0], !c.joined) << c.gapSec;
    EXPECT_EQ(StepZoomFilter(path, 1, 640, 360, kConfig, c.gapSec, foci[1]).empty(), !c.joined) << c.gapSec;
  }
}

TEST(ZoomPath, EachStepOfAJoinedPathGetsItsSliceInItsOwnFrames) {
  const std::vector<Focus> foci = {at(0.4, 0.5), at(0.45, 0.5)};
  const ZoomPath path = PlanZoomPath(foci, {2.0, 2.0}, kConfig);
  EXPECT_EQ(path.step_from, (std::vector<double>{0, 60}));
  const std::string second = StepZoomFilter(path, 1, 640, 360, kConfig, 2.0, foci[1]);
  // The second step starts zoomed in on the first focus and pans from its
  // own frame 0 for 15 frames; the zoom-out is the same as a step alone's.
  EXPECT_EQ(second.substr(0, second.find("':x=")),
            "zoompan=z='if(lt(in,15.00),1.4000,if(lt(in,45.00),1.4000,1.4000+-0.4000*((in-45.00)/15.00)))");
  EXPECT_NE(second.find("(0.4000+0.0500*(((in-0.00)/15.00)*((in-0.00)/15.00)*(3-2*((in-0.00)/15.00))))"),
            std::string::npos);
  EXPECT_NE(second.find(":d=1:s=640x360:fps=30"), std::string::npos);
}

}  // namespace
}  // namespace korvel::render
