#include "dubbing/vtt.h"

#include <fmt/printf.h>

#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "base/timefmt.h"

namespace korvel::dubbing {

namespace {

// Cue text as WebVTT reads it literally: "&", "<" and ">" are written as
// character references (so "<Guardar>" is no tag and "-->" no timing line),
// and an empty line, which would end the cue, is dropped.
std::string vttCueText(const std::string& text) {
  std::string out;
  bool lineEmpty = true;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (!lineEmpty) out += '\n';
      lineEmpty = true;
      continue;
    }
    lineEmpty = false;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

std::string FormatVTT(const std::vector<render::TimelineEntry>& entries) {
  std::string out = "WEBVTT\n\n";
  for (const auto& e : entries) {
    std::string text = base::TrimSpace(e.Text);
    if (text.empty()) continue;
    out += fmt::sprintf("%d\n%s --> %s\n%s\n\n", e.Index, formatVTTTime(e.StartSec), formatVTTTime(e.EndSec),
                        vttCueText(text));
  }
  return out;
}

std::string formatVTTTime(double seconds) {
  const base::ClockParts c = base::SplitClock(seconds, 1000);
  return fmt::sprintf("%02d:%02d:%02d.%03d", c.hours, c.minutes, c.seconds, c.fraction);
}

}  // namespace korvel::dubbing
