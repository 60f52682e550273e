// dubbing/vtt.h: WebVTT subtitles of a dub, cue for cue the same as its SRT
// file (same numbering, a full stop before the milliseconds).
#pragma once

#include <string>
#include <vector>

#include "render/segment.h"

namespace korvel::dubbing {

// "WEBVTT", an empty line, then one cue per entry with text. The text is
// shown as written: "&", "<" and ">" become character references, empty lines
// inside it are dropped.
std::string FormatVTT(const std::vector<render::TimelineEntry>& entries);
// "HH:MM:SS.mmm"; hours are not limited to two digits, negatives count as 0.
std::string formatVTTTime(double seconds);

}  // namespace korvel::dubbing
