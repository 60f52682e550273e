/*
 * Checks how step captions and clip lengths become video chapters, and how those chapters are
 * printed as FFmpeg metadata, WebVTT cues and a plain text description. Chapter times are counted
 * in whole frames at 30 fps, so they match the cuts in the picture. Each output has its own
 * rounding and its own reserved characters.
 */
#include "render/chapters.h"

#include <gtest/gtest.h>

namespace korvel::render {
namespace {

TEST(Chapters, TheIntroOpensAtZeroAndEachStepStartsOnItsFirstFrame) {
  // Clip lengths as the timeline gives them: 3.05 s is 92 frames (3.0667 s).
  const auto chapters = VideoChapters(2.5, {"Abrir el panel", "Crear el usuario"}, {3.05, 4.0}, 2.5);
  // 3.05 s is 91.5 frames, rounded up to 92. Adding the raw 3.05 instead would start the second
  // step before its first frame, and the error would grow with each clip.
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0], (Chapter{0, 2.5, "Introducción"}));
  EXPECT_DOUBLE_EQ(chapters[1].start_sec, 2.5);
  EXPECT_DOUBLE_EQ(chapters[1].end_sec, 2.5 + 92 / 30.0);
  EXPECT_DOUBLE_EQ(chapters[2].start_sec, 2.5 + 92 / 30.0);
  // The last step runs to the end of the video, over the outro.
  EXPECT_DOUBLE_EQ(chapters[2].end_sec, 2.5 + 92 / 30.0 + 4.0 + 2.5);
}

TEST(Chapters, WithoutAnIntroTheFirstStepStartsAtZero) {
  // An intro of length zero gives no chapter at all, so the list holds just the two steps.
  const auto chapters = VideoChapters(0, {"Uno", "Dos"}, {2.0, 2.0}, 0);
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[0], (Chapter{0, 2.0, "Uno"}));
  EXPECT_EQ(chapters[1], (Chapter{2.0, 4.0, "Dos"}));
}

TEST(Chapters, AStepWithoutCaptionIsNamedByItsNumber) {
  EXPECT_EQ(ChapterTitle("  Guardar cambios \n", 3), "Guardar cambios");
  // A line break inside a caption becomes a space, since a title has to fit on one line in the
  // outputs below.
  EXPECT_EQ(ChapterTitle("Línea uno\nlínea dos", 1), "Línea uno línea dos");
  EXPECT_EQ(ChapterTitle("   ", 4), "Paso 4");
}

TEST(Chapters, TheMetadataFileIsExactAndEscapesWhatTheFormatReserves) {
  const std::vector<Chapter> chapters = {{0, 2.5, "Introducción"}, {2.5, 5.5667, "Paso 1: a=b; #2 \\ fin"}};
  EXPECT_EQ(FormatFFMetadata(chapters),
            ";FFMETADATA1\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=2500\ntitle=Introducción\n"
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=5567\ntitle=Paso 1: a\\=b\\; \\#2 \\\\ fin\n");
}

TEST(Chapters, TheVttFileHasOneCueAChapter) {
  // WebVTT does not allow "-->" in cue text, as it marks a timing line, so the title's arrow is
  // shortened to "->".
  const std::vector<Chapter> chapters = {{0, 2.5, "Introducción"}, {2.5, 3725.25, "A --> B"}};
  EXPECT_EQ(FormatChaptersVTT(chapters),
            "WEBVTT\n"
            "\n1\n00:00:00.000 --> 00:00:02.500\nIntroducción\n"
            "\n2\n00:00:02.500 --> 01:02:05.250\nA -> B\n");
}

TEST(Chapters, TheDescriptionHasALineAChapterInWholeSeconds) {
  // Seconds are cut off, not rounded: 59.999 stays 00:59. The hour appears once it is needed, as
  // in 3725.2 s, 1:02:05.
  const struct {
    double start;
    const char* stamp;
  } cases[] = {{0, "00:00"}, {2.5, "00:02"}, {59.999, "00:59"}, {60, "01:00"}, {605.9, "10:05"}, {3725.2, "1:02:05"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatChapterDescription({{c.start, c.start + 1, "Paso"}}), std::string(c.stamp) + " Paso") << c.start;
  }
  EXPECT_EQ(FormatChapterDescription({{0, 2.5, "Introducción"}, {2.5, 9, "Abrir el panel"}}),
            "00:00 Introducción\n00:02 Abrir el panel");
}

}  // namespace
}  // namespace korvel::render
