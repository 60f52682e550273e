#include <gtest/gtest.h>

#include "base/files.h"
#include "project/input_track.h"
#include "recorder/input_tracker.h"
#include "recorder/key_names.h"
#include "support/scripted_desktop.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

using korvel::testing::FakeClock;
using korvel::testing::ScriptedDesktop;

TEST(KeyNames, ShortcutsAreShownAsKeycapsAndTypingOnlyWhenAsked) {
  auto key = [](std::string name, bool ctrl = false, bool shift = false, bool alt = false, bool super = false) {
    return platform::KeyStroke{std::move(name), ctrl, shift, alt, super};
  };
  const struct {
    platform::KeyStroke key;
    bool allKeys;
    const char* shown;
  } cases[] = {
      {key("p", true, true), false, "Ctrl+Mayús+P"},
      {key("s", true), false, "Ctrl+S"},
      {key("Tab", false, false, true), false, "Alt+Tab"},
      {key("Return", true), false, "Ctrl+Intro"},
      {key("F4", false, false, true), false, "Alt+F4"},
      {key("e", false, false, false, true), false, "Super+E"},
      {key("Left", true, true), false, "Ctrl+Mayús+←"},
      {key("comma", true), false, "Ctrl+,"},
      // Plain typing, Shift included, is not a shortcut.
      {key("a"), false, ""},
      {key("a", false, true), false, ""},
      {key("Return"), false, ""},
      // Unless every key is asked for.
      {key("a"), true, "A"},
      {key("space"), true, "Espacio"},
      {key("a", false, true), true, "Mayús+A"},
      // The studio's own pause and stop keys never show on their own.
      {key("F9"), true, ""},
      {key("F10"), true, ""},
      {key("F9", true), false, "Ctrl+F9"},
      {key(""), true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCombo(c.key, c.allKeys), c.shown) << c.key.key << " all=" << c.allKeys;
}

platform::CursorImage picture(uint64_t serial, uint32_t colour, int hotX = 0) {
  return platform::CursorImage{serial, 2, 1, hotX, 0, {colour, 0x00000000}};
}

class InputTrackerTest : public ::testing::Test {
 protected:
  std::unique_ptr<InputTracker> make(int ox = 0, int oy = 0, int w = 800, int h = 600, bool allKeys = false) {
    InputTracker::Config cfg;
    cfg.now = clock.func();
    cfg.run = false;
    cfg.allKeys = allKeys;
    auto t = std::make_unique<InputTracker>(desktop, ox, oy, w, h, cfg);
    t->Start();
    return t;
  }
  void lookAt(InputTracker& t, int afterMs, int x, int y) {
    clock.advance(afterMs);
    desktop.press(false, false, x, y);
    t.tick();
  }
  ScriptedDesktop desktop;
  FakeClock clock;
};

// A still pointer costs nothing; a move or a new picture is a sample; the
// position is relative to the captured area and kept inside it; paused time
// is left out of the clock.
TEST_F(InputTrackerTest, SamplesMovesAndPicturesOnTheRecordingClock) {
  auto t = make(100, 50, 800, 600);
  desktop.showCursor(picture(1, 0xff000000));
  lookAt(*t, 0, 110, 60);
  lookAt(*t, 33, 110, 60);  // still
  lookAt(*t, 33, 150, 80);
  desktop.showCursor(picture(2, 0xffffffff));  // an I-beam over a text field
  lookAt(*t, 33, 150, 80);
  t->Pause();
  lookAt(*t, 5000, 300, 300);  // paused: not logged
  t->Resume();
  lookAt(*t, 1000, 2000, 20);  // past the right edge and above the area
  desktop.showCursor(picture(3, 0xff000000));  // the arrow made again: the same picture
  lookAt(*t, 33, 200, 200);
  InputTracker::Log log = t->Stop();
  const auto& p = log.track.pointer;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_DOUBLE_EQ(p[0].t, 0);
  EXPECT_EQ(p[0].x, 10);
  EXPECT_EQ(p[0].y, 10);
  EXPECT_DOUBLE_EQ(p[1].t, 0.07);
  EXPECT_EQ(p[1].x, 50);
  EXPECT_EQ(p[2].cursor, 1);
  EXPECT_DOUBLE_EQ(p[2].t, 0.1);  // no move, a new picture
  EXPECT_DOUBLE_EQ(p[3].t, 1.1);
  EXPECT_EQ(p[3].x, 800);
  EXPECT_EQ(p[3].y, 0);
  EXPECT_EQ(p[4].cursor, 0);
  EXPECT_EQ(log.pictures.size(), 2u);
  EXPECT_EQ(log.track.fps, 30);
  EXPECT_EQ(log.track.width, 800);
}

TEST_F(InputTrackerTest, KeepsShortcutsOutsidePausesAndNothingOnceStopped) {
  auto t = make();
  clock.advance(1500);
  t->onKey({"a"});  // typing
  t->onKey({"s", true});
  t->Pause();
  clock.advance(3000);
  t->onKey({"z", true});
  t->Resume();
  clock.advance(250);
  t->onKey({"p", true, true});
  InputTracker::Log log = t->Stop();
  t->onKey({"q", true});
  ASSERT_EQ(log.track.keys.size(), 2u);
  EXPECT_DOUBLE_EQ(log.track.keys[0].t, 1.5);
  EXPECT_EQ(log.track.keys[0].keys, "Ctrl+S");
  EXPECT_DOUBLE_EQ(log.track.keys[1].t, 1.75);
  EXPECT_EQ(log.track.keys[1].keys, "Ctrl+Mayús+P");
  EXPECT_TRUE(t->Stop().track.keys.empty());
}

// The track and the pictures land in the project folder; a picture's colour
// is written back to its full value (the window system premultiplies it).
TEST_F(InputTrackerTest, SavedTrackReadsBackWithItsPictures) {
  auto t = make();
  desktop.showCursor(platform::CursorImage{7, 2, 1, 1, 0, {0x80400000, 0xff00ff00}});
  lookAt(*t, 0, 5, 6);
  clock.advance(500);
  t->onKey({"c", true});
  korvel::testing::TempDir dir;
  ASSERT_FALSE(SaveInputLog(dir.path(), t->Stop(), true));
  auto track = project::LoadInputTrack(dir.file("input_track.json"));
  ASSERT_TRUE(track.ok()) << track.error().text();
  EXPECT_TRUE(track->cursor_in_picture);
  ASSERT_EQ(track->cursors.size(), 1u);
  EXPECT_EQ(track->cursors[0].file, "cursor_01.pam");
  EXPECT_EQ(track->cursors[0].hot_x, 1);
  ASSERT_EQ(track->pointer.size(), 1u);
  EXPECT_EQ(track->pointer[0].x, 5);
  ASSERT_EQ(track->keys.size(), 1u);
  const std::string pam = korvel::testing::ReadFileOrEmpty(dir.file("cursor_01.pam"));
  const std::string header = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  ASSERT_EQ(pam.size(), header.size() + 8);
  EXPECT_EQ(pam.substr(0, header.size()), header);
  const std::string pixels = pam.substr(header.size());
  EXPECT_EQ(pixels, std::string("\x80\x00\x00\x80\x00\xff\x00\xff", 8));
  EXPECT_TRUE(project::SaveCursorImage(dir.file("bad.pam"), 2, 2, {0u}));  // too few pixels: an error
}

}  // namespace
}  // namespace korvel::recorder
