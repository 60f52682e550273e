/*
 * Pins the ASS subtitle text that burns captions into a video. Typed text is escaped for libass
 * and times are printed in centiseconds; both end up in the Dialogue lines of a whole document,
 * which is compared byte for byte. That document covers either a timeline of entries or one step
 * whose clip starts at zero.
 */
#include "render/burn_captions.h"

#include <gtest/gtest.h>

#include "render/segment.h"
#include "support/decoded.h"

namespace korvel::render {
namespace {

// A caption as the page sends it, after the decoder has read it.
std::string sentCaption(const char* text) { return testing::Decoded<SegmentInput>({{"caption", text}}).caption; }

// U+2060 WORD JOINER in UTF-8. It is invisible, and between a typed backslash and the next letter
// it stops libass from reading \n, \N or \h as a break or hard space.
const std::string kJoiner = "\xE2\x81\xA0";

TEST(AssDialogueText, EveryCharacterLibassReadsAsMarkupIsWrittenLiterally) {
  // In "\{" both rules meet: the typed backslash gets its joiner, then the brace gets its own
  // escaping backslash. \r\n is one line break, so it gives a single \N.
  const struct {
    std::string typed, written;
  } cases[] = {
      {"Pulsa <Guardar> {ahora} --> fin", "Pulsa <Guardar> \\{ahora\\} --> fin"},
      {"C:\\new\\Nota \\h", "C:\\" + kJoiner + "new\\" + kJoiner + "Nota \\" + kJoiner + "h"},
      {"\\{", "\\" + kJoiner + "\\{"},
      {"uno\ndos\r\ntres\rcuatro", "uno\\Ndos\\Ntres\\Ncuatro"},
      {"100% listo, o'brien & \"co\"", "100% listo, o'brien & \"co\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AssDialogueText(c.typed), c.written) << c.typed;
}

TEST(FormatASSTime, CentisecondsRoundedHalfAwayFromZero) {
  // Rounding comes before the split into fields: 59.996 s is 5999.6 centiseconds, so 6000, which
  // carries into the minute instead of printing 60 seconds. Negative times print as zero.
  const struct {
    double sec;
    const char* printed;
  } cases[] = {{0, "0:00:00.00"},      {-3, "0:00:00.00"},      {2.755, "0:00:02.76"},
               {59.996, "0:01:00.00"}, {3661.25, "1:01:01.25"}, {360000.5, "100:00:00.50"}};
  for (const auto& c : cases) EXPECT_EQ(FormatASSTime(c.sec), c.printed) << c.sec;
}

TEST(FormatBurnASS, HouseStyleOneBoxPerCaptionAndOnlyEntriesWithText) {
  // The blank second caption gets no Dialogue line. The third entry still ends at 5.15, so its
  // last value, 1.15, is not added to the end.
  std::vector<TimelineEntry> entries = {{1, 0, 2.5, sentCaption("  Abre {el} menú  "), 0},
                                        {2, 2.5, 4, sentCaption("   "), 0},
                                        {3, 4, 5.15, "Pulsa <Guardar>", 1.15}};
  EXPECT_EQ(FormatBurnASS(entries),
            "[Script Info]\n"
            "ScriptType: v4.00+\n"
            "PlayResX: 384\n"
            "PlayResY: 288\n"
            "ScaledBorderAndShadow: yes\n"
            "\n"
            "[V4+ Styles]\n"
            "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
            "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
            "MarginL, MarginR, MarginV, Encoding\n"
            "Style: Default,Segoe UI,15,&H00F8FAFC,&H00F8FAFC,&H8010141E,&H8010141E,1,0,0,0,100,100,0,0,4,0,7,2,48,"
            "48,34,1\n"
            "\n"
            "[Events]\n"
            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: 0,0:00:00.00,0:00:02.50,Default,,0,0,0,,Abre \\{el\\} menú\n"
            "Dialogue: 0,0:00:04.00,0:00:05.15,Default,,0,0,0,,Pulsa <Guardar>\n");
}

TEST(StepBurnDocument, TheStepsCaptionFromTheStartOfItsClip) {
  const std::string doc = StepBurnDocument({4, 12.0, 17.15, "Guarda", 1.15}, 5.15);
  // The entry's 12.0 to 17.15 becomes 0 to 5.15. The leading newline in the search makes sure the
  // line starts there.
  EXPECT_NE(doc.find("\nDialogue: 0,0:00:00.00,0:00:05.15,Default,,0,0,0,,Guarda\n"), std::string::npos) << doc;
  EXPECT_EQ(doc.find("0:00:12"), std::string::npos) << doc;
}

}  // namespace
}  // namespace korvel::render
