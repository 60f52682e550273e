// recorder/finish.h: turning a recording's segment files into the project's
// finished files: the joined capture and tracks, the click log and the
// analysis proxy. Used by a stop, by a capture that ended by itself, and at
// the next start for a recording the studio could not finish.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "project/click_log.h"
#include "recorder/input_tracker.h"
#include "recorder/options.h"

namespace korvel::recorder {

struct FinishPlan {
  std::string dir;
  // Segment paths per source, in order; files that do not play are left out.
  std::vector<std::string> segments, webcamSegs, micSegs, sysAudioSegs;
  std::vector<project::InputEvent> events;
  // The pointer's path, pictures and shortcuts, when they were tracked
  // ("input_track.json"); `cursorInPicture` when the capture drew the pointer.
  std::optional<InputTracker::Log> input;
  bool cursorInPicture = true;
  int screenWidth = 0, screenHeight = 0;  // the click log's area
  int fps = 30;
  std::vector<std::string> missingSources;
  // Segment file name → wall clock of its first packet, where known: the
  // tracks are laid on the screen's clock by them.
  std::map<std::string, double> starts;
};

// Joins, writes "events.json", makes the proxy and removes the session
// journal. When the capture's join fails (a full disk) the segments stay with
// a journal marked ended, and the error's result names the folder. The microphone, system sound and camera tracks are laid on the
// screen's clock (recorder/track_clock.h), each as long as the joined
// capture. The duration is what the joined capture holds. A screen capture
// with no playable segment fails with "no se grabó ningún segmento".
base::Result<RecordingResult> FinishRecording(const base::Context& ctx, const FinishPlan& plan,
                                              const std::string& ffmpeg = "ffmpeg");

// Finishes the recording whose journal `projectDir` holds, from its playable
// segments, as a stop would have.
base::Result<RecordingResult> FinishInterrupted(const base::Context& ctx, const std::string& projectDir,
                                                const std::string& ffmpeg = "ffmpeg");

// The segments that exist, hold a track and play for some time, in order.
std::vector<std::string> PlayableSegments(const base::Context& ctx, const std::vector<std::string>& segments);

}  // namespace korvel::recorder
