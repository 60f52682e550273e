// render/step_edits.h: a step's edits as its picture chain makes them. A cut
// leaves the recording's frames of its stretch out of the step (the step's
// picture is its range minus its cuts, frame exact at 30 fps); a redaction is
// a solid box drawn over its region of the recording's frame while its
// stretch plays, before the zoom, the outline and the held frame, so whatever
// shows that part of the picture shows the box. Pure, so each filter can be
// checked exactly.
#pragma once

#include <string>
#include <vector>

#include "render/segment.h"

namespace korvel::render {

// Frames [from, to) of a step's picture, counted from its first frame.
struct FrameCut {
  int from = 0;
  int to = 0;
  bool operator==(const FrameCut&) const = default;
};

// The cuts of the step that starts at `startSec` and shows `pictureSec` of the
// recording, as frame ranges inside it: each cut's ends on the nearest frame,
// empty ones dropped, overlapping ones joined, in order.
std::vector<FrameCut> StepFrameCuts(double startSec, double pictureSec, const std::vector<project::TimeCut>& cuts);
// How many frames the cuts take out.
int CutFrameCount(const std::vector<FrameCut>& cuts);

// "select='not(between(n,a,b)+…)',setpts=N/30/TB": the frames kept, played one
// after another. "" without cuts. REQUIRES: the chain runs at 30 fps from the
// step's first frame.
std::string CutSelectFilter(const std::vector<FrameCut>& cuts);
// The same for a sound track that starts with the step: its stretches of the
// cut frames are left out. "" without cuts.
std::string CutSoundFilter(const std::vector<FrameCut>& cuts);

// The boxes of the step that starts at `startSec`, one "drawbox" each joined
// by ",", every pixel the region touches covered while the box's stretch
// plays (times from the step's first frame, widened by half a frame). "" when
// the step has none.
std::string RedactionFilter(double startSec, const std::vector<project::Redaction>& redactions);

// The boxes that cover the recording's moment `t` (half a frame either side
// counts), drawn on a single frame taken there; "" when none does.
std::string RedactionFilterAt(double t, const std::vector<project::Redaction>& redactions);

// Whether the recording's moment `t` lies in one of the cuts.
bool InsideCut(double t, const std::vector<project::TimeCut>& cuts);
// Where the recording's moment `t` of a step that starts at `startSec` plays in
// the step's cut picture (a moment inside a cut moves to the cut's end).
double CutPictureTime(double t, double startSec, const std::vector<project::TimeCut>& cuts);

}  // namespace korvel::render
