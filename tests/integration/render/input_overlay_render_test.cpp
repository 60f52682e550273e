// The cursor, the click ripples and the keycaps drawn by a real FFmpeg from
// the builders' graph and documents, measured on the frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/files.h"
#include "project/input_track.h"
#include "render/cursor_track.h"
#include "render/filter_text.h"
#include "render/input_overlay.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;
constexpr int kW = 640, kH = 360, kFps = 30;

// The box of the pixels of a frame of this test's size that `match`.
check::PixelBox boxOf(const std::string& rgb, bool (*match)(int, int, int), int x0 = 0, int y0 = 0, int x1 = kW,
                      int y1 = kH) {
  return check::BoxOf(rgb, kW, match, x0, y0, x1, y1);
}

bool red(int r, int g, int b) { return r > 180 && g < 80 && b < 80; }

TEST(InputOverlayRender, TheCursorFollowsItsPathOnceAndTheRipplesAndKeycapsShowAtTheirTimes) {
  korvel::testing::TempDir dir;
  // A red arrow of 12×16 whose tip (the hot spot) is its top-left pixel.
  std::vector<uint32_t> arrow(12 * 16, 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 12; ++x) {
      if (x <= y * 3 / 4) arrow[static_cast<size_t>(y * 12 + x)] = 0xffff0000;
    }
  }
  ASSERT_FALSE(project::SaveCursorImage(dir.file("cursor_01.pam"), 12, 16, arrow));
  project::InputTrack track;
  track.fps = kFps;
  track.width = kW;
  track.height = kH;
  track.cursor_in_picture = false;
  track.cursors = {{"cursor_01.pam", 12, 16, 0, 0}};
  // A slow drift right, then a jump down, then still.
  for (int i = 0; i <= 30; ++i) track.pointer.push_back({i / 30.0, 100 + 4 * i, 100, 0});
  track.pointer.push_back({1.5, 300, 250, 0});
  const auto frames = PlanCursorFrames(track, {{0, 3}}, kFps, CursorLook{});
  ASSERT_TRUE(base::WriteFileAtomic(dir.file("cursor.cmd"), CursorCommands(frames, kFps, 1)).ok());
  ASSERT_TRUE(base::WriteFileAtomic(dir.file("ripples.ass"), RipplesASS({{2.0, 500, 80}}, kW, kH)).ok());
  ASSERT_TRUE(base::WriteFileAtomic(dir.file("keys.ass"), KeycapsASS({{1.0, "Ctrl+Mayús+P"}}, kW, kH)).ok());
  const std::string graph =
      "[0:v]ass='" + EscapeFilterPath(dir.file("ripples.ass")) + "'[rippled];" +
      CursorOverlayChain("rippled", {dir.file("cursor_01.pam")}, dir.file("cursor.cmd"), 1.0, "pointed") +
      ";[pointed]ass='" + EscapeFilterPath(dir.file("keys.ass")) + "'[out]";
  const std::string out = dir.file("out.mp4");
  korvel::testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=640x360:r=30:d=3", "-filter_complex", graph, "-map",
                              "[out]", "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p", out});
  ASSERT_TRUE(base::IsRegularFile(out));

  // Sampled frames: exactly one red arrow, its tip within 3 px of the plan.
  for (int f : {3, 15, 40, 44, 46, 50, 80}) {
    const double t = (f - 0.5) / kFps;  // a seek gives the first frame at or after the time asked
    const std::string rgb = check::RgbFrame(out, t, kW, kH);
    ASSERT_EQ(rgb.size(), size_t(kW * kH * 3));
    const check::PixelBox b = boxOf(rgb, red);
    ASSERT_TRUE(b.found()) << "no cursor at frame " << f;
    EXPECT_NEAR(b.left, frames[static_cast<size_t>(f)].x, 3) << "frame " << f;
    EXPECT_NEAR(b.top, frames[static_cast<size_t>(f)].y, 3) << "frame " << f;
    EXPECT_LE(b.right - b.left, 13) << "a second cursor at frame " << f;
    EXPECT_LE(b.bottom - b.top, 17) << "a second cursor at frame " << f;
  }
  // The ring around the click at 500, 80, early in its 0.45 s; nothing before.
  auto blue = [](int r, int g, int b) { return b > 170 && r < 120 && g < 190 && b - r > 80; };
  EXPECT_FALSE(boxOf(check::RgbFrame(out, 1.9, kW, kH), blue).found());
  const check::PixelBox ring = boxOf(check::RgbFrame(out, 2.1, kW, kH), blue);
  ASSERT_TRUE(ring.found()) << "no ripple at the click";
  EXPECT_NEAR((ring.left + ring.right) / 2.0, 500, 3);
  EXPECT_NEAR((ring.top + ring.bottom) / 2.0, 80, 3);
  EXPECT_FALSE(boxOf(check::RgbFrame(out, 2.6, kW, kH), blue).found()) << "the ripple outlived its time";
  // The keycap's dark box at the bottom left while it shows, and only then.
  auto dark = [](int r, int g, int b) { return r < 60 && g < 60 && b < 70; };
  EXPECT_FALSE(boxOf(check::RgbFrame(out, 0.5, kW, kH), dark, 0, kH / 2, kW / 2, kH).found());
  const check::PixelBox cap = boxOf(check::RgbFrame(out, 1.5, kW, kH), dark, 0, kH / 2, kW / 2, kH);
  ASSERT_TRUE(cap.found()) << "no keycap";
  EXPECT_LT(cap.left, 40);
  EXPECT_GT(cap.right - cap.left, 100) << "the keycap is too narrow for its text";
  EXPECT_FALSE(boxOf(check::RgbFrame(out, 2.7, kW, kH), dark, 0, kH / 2, kW / 2, kH).found());
  if (const char* keep = std::getenv("KORVEL_KEEP_FRAMES")) {
    korvel::testing::RunFFmpeg({"-ss", "1.5", "-i", out, "-frames:v", "1", std::string(keep) + "/overlay_1_5.png"});
    korvel::testing::RunFFmpeg({"-ss", "2.1", "-i", out, "-frames:v", "1", std::string(keep) + "/overlay_2_1.png"});
  }
}

}  // namespace
}  // namespace korvel::render
