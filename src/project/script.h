// project/script.h: the project's script as the studio keeps it in
// "script.json": its steps in playing order, with the edits made after the
// recording (cut ranges and redaction boxes). The cloud's analysis answer is
// converted to it at the edge (project/script_wire.h); the file keeps the same
// keys, and the edit keys are left out when empty, so an unedited script is
// written exactly as before.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/highlight_box.h"
#include "base/json_fields.h"

namespace korvel::project {

using HighlightBox = api::HighlightBox;

// A stretch of the recording, in its own seconds, that leaves a step's picture.
struct TimeCut {
  double start_sec = 0;
  double end_sec = 0;
  KORVEL_JSON_RECORD(TimeCut);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
  }
};

// A solid box over a region of the recording's frame (fractions 0..1 of its
// width and height, x/y the top-left corner) while the recording plays
// between start_sec and end_sec.
struct Redaction {
  double start_sec = 0;
  double end_sec = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  KORVEL_JSON_RECORD(Redaction);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("x", s.x);
    v("y", s.y);
    v("width", s.width);
    v("height", s.height);
  }
};

struct ScriptStep {
  int id = 0;
  double start_sec = 0;
  double end_sec = 0;
  std::string narration;
  std::string caption;
  std::optional<HighlightBox> highlight_box;  // omit
  std::string audio_path;  // omit
  double audio_dur_sec = 0;  // omit
  std::vector<TimeCut> cuts;  // omit; inside [start_sec, end_sec], sorted, apart
  std::vector<Redaction> redactions;  // omit
  KORVEL_JSON_RECORD(ScriptStep);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("narration", s.narration);
    v("caption", s.caption);
    v.omitEmpty("highlight_box", s.highlight_box);
    v.omitEmpty("audio_path", s.audio_path);
    v.omitEmpty("audio_dur_sec", s.audio_dur_sec);
    v.omitEmpty("cuts", s.cuts);
    v.omitEmpty("redactions", s.redactions);
  }
};

struct Script {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<ScriptStep> segments;
  int64_t tokens_used = 0;
  KORVEL_JSON_RECORD(Script);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v("description", s.description);
    v.nullWhenEmpty("tags", s.tags);
    v.nullWhenEmpty("segments", s.segments);
    v("tokens_used", s.tokens_used);
  }
};

// How long a step's picture plays: its range of the recording minus the parts
// of its cuts that lie inside it (never below 0).
double KeptPictureSec(double startSec, double endSec, const std::vector<TimeCut>& cuts);
// The recording's moment that plays `pictureSec` into the step's cut picture.
double RecordingMoment(const ScriptStep& step, double pictureSec);
// Every box of the script, of all its steps.
std::vector<Redaction> AllRedactions(const Script& script);

}  // namespace korvel::project
