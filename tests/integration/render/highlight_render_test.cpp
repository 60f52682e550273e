// The outline around a step's marked area, seen on the rendered frames: a
// flat grey recording, so the ring, the marked area and the rest of the
// frame can be told apart by colour.
#include <gtest/gtest.h>

#include "base/context.h"
#include "render/assembler.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;

constexpr int kW = 1280, kH = 720;
const check::Rgb kGrey{128, 128, 128};

// One step from 0 to 2 s of a grey recording, its voice holding the last
// frame for one more second; the box marks the middle quarter of the frame.
struct GreyProject {
  GreyProject() {
    testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=0x808080:s=1280x720:r=30:d=3", "-c:v", "libx264", "-preset",
                        "ultrafast", "-pix_fmt", "yuv420p", dir.file("raw_capture.mp4")});
    testing::MakeTestWav(dir.file("seg_001.wav"), 3.0);
  }
  AssembleRequest request(const std::string& output, bool highlight) const {
    AssembleRequest r;
    r.project_dir = dir.path();
    r.raw_video_path = dir.file("raw_capture.mp4");
    r.output_file_name = output;
    r.highlight_areas = highlight;
    SegmentInput s;
    s.id = 1;
    s.end_sec = 2;
    s.audio_path = dir.file("seg_001.wav");
    s.highlight_box = HighlightBox{0.25, 0.25, 0.5, 0.5};
    r.segments = {s};
    return r;
  }
  testing::TempDir dir;
};

AssembleResult render(const AssembleRequest& req) {
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? *r : AssembleResult{};
}

std::string show(check::Rgb c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// At 720 lines the ring's line runs from 6 px outside the box to its edge:
// the box's left side is at x 320, so the line covers x 314..319.
struct Spots {
  check::Rgb ring, inside, outside;
};
Spots spotsAt(const std::string& video, double t) {
  const std::string frame = check::RgbFrame(video, t, kW, kH);
  return {check::PixelAt(frame, kW, 317, 360), check::PixelAt(frame, kW, 340, 360),
          check::PixelAt(frame, kW, 290, 360)};
}

TEST(HighlightRender, TheMarkedAreaIsOutlinedInTheBrandColourWhileTheStepPlays) {
  GreyProject p;
  AssembleRequest on = p.request("on.mp4", true);
  BrandKitOptions kit;
  kit.enabled = true;
  kit.primary_color = "#FF8800";
  on.brand_kit = kit;
  const AssembleResult outlined = render(on);
  ASSERT_FALSE(outlined.video_path.empty());
  EXPECT_EQ(outlined.applied_effects, std::vector<std::string>{"Resaltado de áreas"});
  EXPECT_DOUBLE_EQ(outlined.total_duration_sec, 3.15);  // the voice and its short tail

  const check::Rgb orange{255, 136, 0};
  // Mid-step, and on the held frame after the picture ends.
  for (double t : {1.0, 2.5}) {
    Spots s = spotsAt(outlined.video_path, t);
    EXPECT_LT(check::ColourDistance(s.ring, orange), 30) << "ring at " << t << ": " << show(s.ring);
    EXPECT_LT(check::ColourDistance(s.inside, kGrey), 8) << "inside at " << t << ": " << show(s.inside);
    EXPECT_LT(check::ColourDistance(s.outside, kGrey), 8) << "outside at " << t << ": " << show(s.outside);
  }
  // Three frames in, the ring is still fading in.
  const int full = check::ColourDistance(spotsAt(outlined.video_path, 1.0).ring, kGrey);
  const check::Rgb early = spotsAt(outlined.video_path, 0.1).ring;
  EXPECT_LT(check::ColourDistance(early, kGrey), full * 0.6) << show(early);
  EXPECT_GT(check::ColourDistance(early, kGrey), full * 0.1) << show(early);

  // Without the option the same frame shows the recording alone.
  const AssembleResult plain = render(p.request("off.mp4", false));
  EXPECT_TRUE(plain.applied_effects.empty());
  Spots off = spotsAt(plain.video_path, 1.0);
  EXPECT_LT(check::ColourDistance(off.ring, kGrey), 8) << show(off.ring);
}

// The outline is drawn before the zoom, so it is magnified with the picture:
// zoomed 1.4 times around the box's centre, the ring's line moves from x 317
// to about x 188. Without a brand kit it takes the studio's own blue.
TEST(HighlightRender, TheZoomMagnifiesTheOutlineWithThePicture) {
  GreyProject p;
  AssembleRequest req = p.request("zoom.mp4", true);
  req.auto_zoom = AutoZoomConfig{true, 1.4, 0.3, ""};
  const AssembleResult zoomed = render(req);
  ASSERT_FALSE(zoomed.video_path.empty());
  EXPECT_EQ(zoomed.applied_effects, (std::vector<std::string>{"Auto-Zoom", "Resaltado de áreas"}));

  const std::string frame = check::RgbFrame(zoomed.video_path, 1.5, kW, kH);
  const check::Rgb ring = check::PixelAt(frame, kW, 188, 360);
  const check::Rgb unzoomedPlace = check::PixelAt(frame, kW, 317, 360);
  EXPECT_LT(check::ColourDistance(ring, check::Rgb{0x25, 0x63, 0xeb}), 35) << show(ring);
  EXPECT_LT(check::ColourDistance(unzoomedPlace, kGrey), 8) << show(unzoomedPlace);
  EXPECT_LT(check::ColourDistance(check::PixelAt(frame, kW, 170, 360), kGrey), 8) << "outside the magnified ring";
}

}  // namespace
}  // namespace korvel::render
