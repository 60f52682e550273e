// dubbing/dub_plan.h: how each dubbed step is brought into time with its
// picture. A voice longer than its picture either holds the last frame
// ("freeze") or is sped up to at most 1.32x, holding the frame for the rest
// ("fit_speed"). The plan is pure: voice lengths are measured by the caller.
#pragma once

#include <string>
#include <vector>

#include "dubbing/dub_records.h"
#include "render/segment.h"

namespace korvel::dubbing {

// The fastest a voice is played in "fit_speed" before the frame is held instead.
inline constexpr double kMaxTempo = 1.32;
using render::kMinPictureSec;

struct segPlan {
  DubSegment seg;
  double visualDur = 0;  // picture length, at least kMinPictureSec
  double audioDur = 0;  // voice length
  double speedFactor = 1;  // tempo applied to the voice
  double freezeSec = 0;  // last frame held
  double targetDur = 0;  // output length of the step
  bool speedAdjusted = false;
};

struct DubPlan {
  std::vector<segPlan> steps;
  std::vector<render::TimelineEntry> entries;
  double totalSec = 0;
  double freezeSec = 0;
  int speedAdjusted = 0;
};

// One step; `mode` other than "fit_speed" plans as "freeze". The picture is
// the step's range, or `pictureSec` when given (the range minus the cuts of
// the project's script).
segPlan PlanStep(const DubSegment& seg, double voiceSec, const std::string& mode, double pictureSec = -1);
// Every step in order with its timeline entry; `voiceSecs[i]` is step i's
// voice, `pictureSecs[i]` its picture when the list holds it.
DubPlan PlanDub(const std::vector<DubSegment>& segments, const std::vector<double>& voiceSecs, const std::string& mode,
                const std::vector<double>& pictureSecs = {});

// Tempo stages of at most 2x and at least 0.5x each ("atempo=1.000" for a
// factor that is not a positive finite number).
std::string BuildAtempoFilter(double factor);

// The request's mode when it is "freeze" or "fit_speed", else the dub's stored
// one when set, else "fit_speed".
std::string ResolveSyncMode(const std::string& requested, const std::string& stored);
// The recording's own sound goes under the voice only when asked for, audible
// (above 0.005) and present in the recording.
bool MixesOriginalAudio(bool requested, double volume, bool recordingHasSound);

// The planning progress's name of the mode.
std::string SyncModeLabel(const std::string& mode);

}  // namespace korvel::dubbing
