// A whole render of a project with a pointer track: the frames of the
// finished video show one drawn cursor on its smoothed path, a ripple at the
// click and the shortcut's keycap; a recording whose picture holds its own
// pointer gets none of ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/context.h"
#include "base/files.h"
#include "media/ffmpeg.h"
#include "project/click_log.h"
#include "project/input_track.h"
#include "render/assembler.h"
#include "render/cursor_track.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;
constexpr int kW = 640, kH = 360;

// The box of the pixels of a frame of this test's size that `match`.
check::PixelBox boxOf(const std::string& rgb, bool (*match)(int, int, int), int x0 = 0, int y0 = 0, int x1 = kW,
                      int y1 = kH) {
  return check::BoxOf(rgb, kW, match, x0, y0, x1, y1);
}

bool red(int r, int g, int b) { return r > 170 && g < 90 && b < 90; }
bool blue(int r, int g, int b) { return b > 170 && r < 120 && g < 190 && b - r > 80; }
bool dark(int r, int g, int b) { return r < 60 && g < 60 && b < 70; }

project::InputTrack pointerTrack() {
  project::InputTrack track;
  track.fps = 30;
  track.width = kW;
  track.height = kH;
  track.cursor_in_picture = false;
  track.cursors = {{"cursor_01.pam", 12, 16, 0, 0}};
  // A drift right across the first step, a jump into the second, then still.
  for (int i = 0; i <= 30; ++i) track.pointer.push_back({i / 30.0, 100 + 4 * i, 100, 0});
  track.pointer.push_back({1.8, 300, 250, 0});
  track.keys = {{2.2, "Ctrl+Mayús+P"}};
  return track;
}

struct Project {
  korvel::testing::TempDir dir;
  std::string file(const std::string& name) const { return dir.file(name); }
  Project() {
    korvel::testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=640x360:r=30:d=3", "-c:v", "libx264", "-pix_fmt",
                                "yuv420p", file("raw_capture.mp4")});
    // A red arrow of 12×16 whose tip (the hot spot) is its top-left pixel.
    std::vector<uint32_t> arrow(12 * 16, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x <= y * 3 / 4 && x < 12; ++x) arrow[static_cast<size_t>(y * 12 + x)] = 0xffff0000;
    }
    EXPECT_FALSE(project::SaveCursorImage(file("cursor_01.pam"), 12, 16, arrow));
    EXPECT_FALSE(project::SaveEventLog(file("events.json"), kW, kH, 30,
                                       {project::InputEvent{2.0, "click", 500, 80, "left", "", "", ""}}));
  }
  AssembleRequest request(const std::string& output) const {
    AssembleRequest req;
    req.project_dir = dir.path();
    req.raw_video_path = file("raw_capture.mp4");
    req.output_file_name = output;
    for (int i = 0; i < 2; ++i) {
      SegmentInput s;
      s.id = i + 1;
      s.start_sec = 1.5 * i;
      s.end_sec = 1.5 * (i + 1);
      req.segments.push_back(s);
    }
    return req;
  }
};

TEST(StepInputRender, OneSmoothedCursorOnItsPathARippleAtTheClickAndTheShortcutsKeycap) {
  Project p;
  const project::InputTrack track = pointerTrack();
  ASSERT_FALSE(project::SaveInputTrack(p.file("input_track.json"), track));
  // Both steps in one FFmpeg (their cursors apart in one graph), then each in its own.
  for (const RenderShare share : {RenderShare{1, 2}, RenderShare{2, 1}}) {
    SCOPED_TRACE(share.workers);
    auto r =
        Assembler(media::DetectFFmpeg, share).AssembleSegments(base::Context::Background(), p.request("drawn.mp4"));
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->applied_effects,
              (std::vector<std::string>{"Cursor suavizado", "Clics resaltados", "Atajos de teclado"}));

    // Both steps' cursors, on the recording's clock (the steps are back to back
    // and hold no frame): the arrow is 1.5 times its size by default.
    const auto plan = PlanCursorFrames(track, {{0, 1.5}, {1.5, 3}}, 30, CursorLook{1.5});
    for (int f : {3, 15, 40, 44, 50, 56, 80}) {
      const std::string rgb = check::RgbFrame(r->video_path, (f - 0.5) / 30, kW, kH);  // the first frame at or after
      ASSERT_EQ(rgb.size(), size_t(kW * kH * 3));
      const check::PixelBox b = boxOf(rgb, red);
      ASSERT_TRUE(b.found()) << "no cursor at frame " << f;
      EXPECT_NEAR(b.left, plan[static_cast<size_t>(f)].x, 3) << "frame " << f;
      EXPECT_NEAR(b.top, plan[static_cast<size_t>(f)].y, 3) << "frame " << f;
      EXPECT_LE(b.right - b.left, 20) << "a second cursor at frame " << f;
      EXPECT_LE(b.bottom - b.top, 26) << "a second cursor at frame " << f;
    }
    // The ring around the click at 500, 80, early in its time; none before.
    EXPECT_FALSE(boxOf(check::RgbFrame(r->video_path, 1.9, kW, kH), blue).found());
    const check::PixelBox ring = boxOf(check::RgbFrame(r->video_path, 2.1, kW, kH), blue);
    ASSERT_TRUE(ring.found()) << "no ripple at the click";
    EXPECT_NEAR((ring.left + ring.right) / 2.0, 500, 3);
    EXPECT_NEAR((ring.top + ring.bottom) / 2.0, 80, 3);
    // The keycap's dark box at the bottom left once the shortcut is pressed.
    EXPECT_FALSE(boxOf(check::RgbFrame(r->video_path, 2.0, kW, kH), dark, 0, kH / 2, kW / 2, kH).found());
    EXPECT_TRUE(boxOf(check::RgbFrame(r->video_path, 2.6, kW, kH), dark, 0, kH / 2, kW / 2, kH).found()) << "no keycap";
    if (const char* keep = std::getenv("KORVEL_KEEP_FRAMES")) {
      for (const char* t : {"0.5", "2.1", "2.6"}) {
        korvel::testing::RunFFmpeg(
            {"-ss", t, "-i", r->video_path, "-frames:v", "1", std::string(keep) + "/step_input_" + t + ".png"});
      }
    }
  }
}

// A recording whose picture holds the pointer (or from before the track) is
// shown with its own pointer alone: no cursor is drawn, the rest is.
TEST(StepInputRender, APointerInThePictureGetsNoSecondCursor) {
  Project p;
  project::InputTrack track = pointerTrack();
  track.cursor_in_picture = true;
  ASSERT_FALSE(project::SaveInputTrack(p.file("input_track.json"), track));
  auto r = Assembler().AssembleSegments(base::Context::Background(), p.request("own.mp4"));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->applied_effects, (std::vector<std::string>{"Clics resaltados", "Atajos de teclado"}));
  for (double t : {0.5, 1.2, 2.5}) EXPECT_FALSE(boxOf(check::RgbFrame(r->video_path, t, kW, kH), red).found()) << t;
}

}  // namespace
}  // namespace korvel::render
