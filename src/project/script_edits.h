// project/script_edits.h: the edits a user makes to a recorded script, step by
// step: cut a stretch out of a step's picture (and put it back), split a step
// at a moment, merge a step with the next, delete one, move one, and cover a
// region with a solid box for a while (and uncover it). Each edit is a pure
// function of the script: the step list itself is the order of the video.
// Steps are named by their position in the list, from 0; times are seconds
// of the recording, like the steps' own start and end.
#pragma once

#include <string>

#include "project/script.h"

namespace korvel::project {

// A step keeps at least this much picture after its cuts, and each part of a split too.
inline constexpr double kMinStepPictureSec = 0.25;

struct ScriptEdit {
  std::string kind;  // "cut" "uncut" "split" "merge" "delete" "move" "redact" "unredact"
  int step = 0;  // the step edited (merge: with the one after it)
  double at_sec = 0;  // split: where the second part starts
  double start_sec = 0;  // cut, redact: the stretch (redact: 0 and 0 mean the whole step)
  double end_sec = 0;
  int to_step = 0;  // move: the position the step takes
  int index = 0;  // uncut, unredact: which cut or box of the step, from 0
  double x = 0, y = 0, width = 0, height = 0;  // redact: fractions of the recording's frame
  KORVEL_JSON_RECORD(ScriptEdit);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("kind", s.kind);
    v("step", s.step);
    v.omitEmpty("at_sec", s.at_sec);
    v.omitEmpty("start_sec", s.start_sec);
    v.omitEmpty("end_sec", s.end_sec);
    v.omitEmpty("to_step", s.to_step);
    v.omitEmpty("index", s.index);
    v.omitEmpty("x", s.x);
    v.omitEmpty("y", s.y);
    v.omitEmpty("width", s.width);
    v.omitEmpty("height", s.height);
  }
};

// Why an edit was refused; the script is then unchanged.
enum class EditFault {
  None,
  UnknownKind,
  NoSuchStep,  // `step` (or the step after it, for a merge) is not in the list
  NoSuchTarget,  // move: `to_step` is not a position of the list
  NoSuchMark,  // uncut, unredact: `index` names no cut or box of the step
  EmptyRange,  // cut, redact: the stretch has no length inside the step
  NoPictureLeft,  // cut: the step would keep less than kMinStepPictureSec
  SplitOutside,  // split: a part would be shorter than kMinStepPictureSec
  NotAdjacent,  // merge: the next step does not follow this one in the recording
  LastStep,  // delete: a script keeps one step
  EmptyBox,  // redact: the box has no area inside the frame
};

struct EditOutcome {
  Script script;
  EditFault fault = EditFault::None;
};

// `script` with `edit` made. A new step (the second part of a split) takes the
// id after the largest in use, and at least `firstFreeId`: a clip left in the
// project's audio folder by a deleted step must not become its voice.
EditOutcome ApplyScriptEdit(Script script, const ScriptEdit& edit, int firstFreeId = 1);

}  // namespace korvel::project
