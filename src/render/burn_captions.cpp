#include "render/burn_captions.h"

#include <fmt/printf.h>

#include "base/timefmt.h"

namespace korvel::render {

// Outline 0 and Shadow 7 with BorderStyle 4: libass draws one box of
// BackColour around the whole event, padded by the shadow size, instead of
// one box per line (BorderStyle 3) whose overlaps make darker bands.
const char* const kBurnStyleLine =
    "Style: Default,Segoe UI,15,&H00F8FAFC,&H00F8FAFC,&H8010141E,&H8010141E,1,0,0,0,100,100,0,0,4,0,7,2,48,48,34,1";

namespace {
// The header FFmpeg gives an SRT file (a 384×288 script, borders scaled with
// the video), so a caption keeps the size and place it always had.
constexpr const char* kHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "ScaledBorderAndShadow: yes\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n";
constexpr const char* kEventsHeader =
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";  // U+2060
}  // namespace

std::string AssDialogueText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\':
        out += '\\';
        out += kWordJoiner;
        break;
      case '{':
        out += "\\{";
        break;
      case '}':
        out += "\\}";
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += "\\N";
        break;
      case '\n':
        out += "\\N";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string FormatASSTime(double seconds) {
  const base::ClockParts c = base::SplitClock(seconds, 100);
  return fmt::sprintf("%d:%02d:%02d.%02d", c.hours, c.minutes, c.seconds, c.fraction);
}

std::string FormatBurnASS(const std::vector<TimelineEntry>& entries) {
  std::string out = kHeader;
  out += kBurnStyleLine;
  out += '\n';
  out += kEventsHeader;
  for (const auto& e : entries) {
    if (e.Text.empty()) continue;
    out += fmt::sprintf("Dialogue: 0,%s,%s,Default,,0,0,0,,%s\n", FormatASSTime(e.StartSec), FormatASSTime(e.EndSec),
                        AssDialogueText(e.Text));
  }
  return out;
}

std::string StepBurnDocument(const TimelineEntry& entry, double lengthSec) {
  TimelineEntry own = entry;
  own.StartSec = 0;
  own.EndSec = lengthSec;
  return FormatBurnASS({own});
}

}  // namespace korvel::render
