/*
 * Fits steps to the recording, lays them end to end on the output timeline and prints that as SRT.
 * NormalizeSegmentsToVideoDuration works in recording time, while BuildTimeline turns the step
 * ranges into output time by adding up lengths, so fitting has to come before it. FormatSRT then
 * reads the finished entries.
 */
#include "render/timeline.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/timefmt.h"
#include "media/wav.h"

namespace korvel::render {

namespace {
constexpr double kTailTolerance = 0.5;  // script may run this far past the recording
constexpr double kMaxGap = 15.0;
constexpr double kCompactedGap = 2.5;
constexpr double kMinLength = 0.25;
constexpr double kFreezeThreshold = 0.05;
constexpr double kFreezeTail = 0.15;  // held frame after the voice ends
}  // namespace

std::vector<SegmentInput> NormalizeSegmentsToVideoDuration(const std::vector<SegmentInput>& segments,
                                                           double videoDurationSec) {
  // A recording length that is zero, negative or at most half a second is no basis for clamping,
  // so the steps come back unchanged.
  if (segments.empty() || videoDurationSec <= kTailTolerance) return segments;
  std::vector<SegmentInput> out = segments;
  const double d = videoDurationSec;

  double maxEnd = 0;
  for (const auto& s : out) maxEnd = std::max(maxEnd, s.end_sec);

  // A script that runs past the recording usually skipped a long idle stretch
  // (a pause): shrink such gaps before clamping cuts steps off the end.
  if (maxEnd > d + kTailTolerance) {
    for (size_t i = 1; i < out.size(); ++i) {
      double gap = out[i].start_sec - out[i - 1].end_sec;
      if (gap <= kMaxGap) continue;
      // A gap of 40 s gives a shift of 37.5. This step and all later ones move by it, so the gaps
      // further on keep their size until their own turn.
      double shift = gap - kCompactedGap;
      for (size_t k = i; k < out.size(); ++k) {
        out[k].start_sec = std::max(0.0, out[k].start_sec - shift);
        out[k].end_sec = std::max(out[k].start_sec + kMinLength, out[k].end_sec - shift);
        // A step's edits move with its picture.
        for (auto& c : out[k].cuts) {
          c.start_sec -= shift;
          c.end_sec -= shift;
        }
        for (auto& r : out[k].redactions) {
          r.start_sec -= shift;
          r.end_sec -= shift;
        }
      }
    }
  }

  for (auto& s : out) {
    if (s.start_sec < 0) s.start_sec = 0;
    // Leaves half a second of recording for a step that starts too late: with 60 s recorded, a
    // step at 70 to 75 becomes 59.5 to 60.
    if (s.start_sec > d - 0.5) s.start_sec = std::max(0.0, d - 0.5);
    if (s.end_sec <= s.start_sec + kMinLength) s.end_sec = std::min(d, s.start_sec + 0.5);
    if (s.end_sec > d) s.end_sec = d;
  }
  return out;
}

Timeline BuildTimeline(const std::vector<SegmentInput>& segments) {
  Timeline t;
  for (size_t i = 0; i < segments.size(); ++i) {
    const SegmentInput& s = segments[i];
    // The floor keeps a step whose cuts take out everything from having no length.
    double picture = std::max(kMinLength, project::KeptPictureSec(s.start_sec, s.end_sec, s.cuts));
    double voice = s.audio_dur_sec;
    if (voice <= 0 && !s.audio_path.empty()) voice = media::MeasureWavDuration(s.audio_path);
    std::string text = s.caption.empty() ? s.narration : s.caption;

    double freeze = 0;
    double length = picture;
    // A voice of 5.0 s over a picture of 4.0 s holds the last frame for 1.15 s, making the step
    // 5.15 s; an overrun of up to 0.05 s is ignored.
    if (voice - picture > kFreezeThreshold) {
      freeze = voice - picture + kFreezeTail;
      length = picture + freeze;
    }
    TimelineEntry e;
    e.Index = static_cast<int>(i) + 1;
    // Starting at the running total makes each entry begin exactly where the one before it ended.
    e.StartSec = t.total_sec;
    e.EndSec = t.total_sec + length;
    e.Text = std::move(text);
    e.FreezeSec = freeze;
    t.entries.push_back(std::move(e));
    t.total_sec += length;
    t.freeze_sec += freeze;
  }
  return t;
}

std::string FormatSRT(const std::vector<TimelineEntry>& entries) {
  std::string out;
  for (const auto& e : entries) {
    // A skipped entry still uses up its number, so cue numbers can have holes.
    if (e.Text.empty()) continue;
    out += fmt::sprintf("%d\n%s --> %s\n%s\n\n", e.Index, formatSRTTime(e.StartSec), formatSRTTime(e.EndSec), e.Text);
  }
  return out;
}

std::string formatSRTTime(double seconds) {
  const base::ClockParts c = base::SplitClock(seconds, 1000);
  return fmt::sprintf("%02d:%02d:%02d,%03d", c.hours, c.minutes, c.seconds, c.fraction);
}

}  // namespace korvel::render
