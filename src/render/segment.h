// render/segment.h: one script step as the renderer receives it, and one step
// on the output timeline. The timeline entry lives in memory only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/highlight_box.h"
#include "base/json_fields.h"
#include "base/text.h"
#include "project/script.h"

namespace korvel::render {

using HighlightBox = api::HighlightBox;

// The shortest stretch of the recording a step's picture takes, in the render
// and in the dubbed render alike: a step of no length still shows a few frames.
inline constexpr double kMinPictureSec = 0.25;

struct SegmentInput {
  int id = 0;
  double start_sec = 0;
  double end_sec = 0;
  std::string narration;
  std::string caption;
  std::optional<HighlightBox> highlight_box;  // zoom focus, and outlined on request; absent means none
  std::string audio_path;  // voice clip (WAV), "" when none
  double audio_dur_sec = 0;  // 0 when unknown
  // The step's edits (project/script.h), in the recording's seconds: stretches
  // left out of its picture, and solid boxes over its picture.
  std::vector<project::TimeCut> cuts;
  std::vector<project::Redaction> redactions;

  KORVEL_JSON_RECORD(SegmentInput);
  void normalize() {
    base::TrimEach(narration, caption);
    base::ClearIfBlank(audio_path);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("narration", s.narration);
    v("caption", s.caption);
    v.omitEmpty("highlight_box", s.highlight_box);
    v("audio_path", s.audio_path);
    v("audio_dur_sec", s.audio_dur_sec);
    v.omitEmpty("cuts", s.cuts);
    v.omitEmpty("redactions", s.redactions);
  }
};

struct TimelineEntry {
  int Index = 0;  // 1-based position in the segment list
  double StartSec = 0;  // within the step sequence (brand cards not counted)
  double EndSec = 0;
  std::string Text;  // subtitle text, may be empty
  double FreezeSec = 0;  // last frame held after the picture ends
};

}  // namespace korvel::render
