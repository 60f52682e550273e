// render/timeline.h: the timing model of the final video. Steps are fitted to
// the real length of the recording, laid one after another on the output
// timeline (holding the last frame while a longer voice still speaks), and the
// timeline is written as SRT subtitles.
#pragma once

#include <string>
#include <vector>

#include "render/segment.h"

namespace korvel::render {

// A copy of `segments` fitted to a recording of `videoDurationSec`: long gaps
// compacted when the script runs past the recording, then every step clamped
// inside it. Steps are never reordered, merged or dropped.
std::vector<SegmentInput> NormalizeSegmentsToVideoDuration(const std::vector<SegmentInput>& segments,
                                                           double videoDurationSec);

struct Timeline {
  std::vector<TimelineEntry> entries;
  double total_sec = 0;  // the step sequence's length (no brand cards)
  double freeze_sec = 0;  // all held-frame time
};

// A step's picture is its range minus its cuts. Reads voice clips without a
// known length from disk (0 when unreadable).
Timeline BuildTimeline(const std::vector<SegmentInput>& segments);

// One cue per entry with text; cue numbers are the entries' indexes.
std::string FormatSRT(const std::vector<TimelineEntry>& entries);
// "HH:MM:SS,mmm"; hours are not limited to two digits, negatives count as 0.
std::string formatSRTTime(double seconds);

}  // namespace korvel::render
