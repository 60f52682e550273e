// recorder/session_journal.h: the marker of a recording in progress,
// "recording_session.json" in its project folder. The session rewrites it
// (atomically) whenever a segment starts or ends and once a second while it
// records, and removes it once the recording is finished. A folder that
// still holds it at the next start is a recording the studio did not finish
// (it was killed, or the machine went down): the journal says which segment
// files belong to it, at what rate and screen size it was made, and what
// became of the sources, so it can be finished then.
#pragma once

#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/result.h"
#include "project/click_log.h"
#include "project/files.h"

namespace korvel::recorder {

// Where a segment file's first packet lies on the wall clock (seconds since
// 1970), as its capture reported it.
struct SegmentStart {
  std::string file;  // the segment's file name
  double start = 0;

  KORVEL_JSON_RECORD(SegmentStart);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("file", s.file);
    v("start", s.start);
  }
};

struct SessionJournal {
  int pid = 0;  // the studio process that records
  int64_t updated_at = 0;  // wall clock, seconds since 1970, of the last rewrite
  int fps = 0;
  int screen_width = 0;  // the captured area (the click log's size)
  int screen_height = 0;
  // Segment file names (no folder), per source, in order.
  std::vector<std::string> segments;
  std::vector<std::string> webcam_segments;
  std::vector<std::string> mic_segments;
  std::vector<std::string> system_segments;
  std::vector<std::string> missing_sources;  // Spanish notes, one per source that could not be recorded
  std::vector<project::InputEvent> events;  // the clicks known so far
  std::vector<SegmentStart> starts;  // the segments' starts known so far
  // The recording ended but could not be joined (a full disk): it waits to
  // be finished, by this studio once there is room or at the next start.
  bool ended = false;

  KORVEL_JSON_RECORD(SessionJournal);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("pid", s.pid);
    v("updated_at", s.updated_at);
    v("fps", s.fps);
    v("screen_width", s.screen_width);
    v("screen_height", s.screen_height);
    v("segments", s.segments);
    v("webcam_segments", s.webcam_segments);
    v("mic_segments", s.mic_segments);
    v("system_segments", s.system_segments);
    v("missing_sources", s.missing_sources);
    v("events", s.events);
    v.omitEmpty("starts", s.starts);
    v.omitEmpty("ended", s.ended);
  }
};

base::Error SaveSessionJournal(const std::string& projectDir, const SessionJournal& journal);
// The journal of `projectDir`; an error when there is none or it cannot be read.
base::Result<SessionJournal> LoadSessionJournal(const std::string& projectDir);
void RemoveSessionJournal(const std::string& projectDir);

// Whether a folder's journal belongs to a recording nobody is finishing: its
// studio process is gone, or the journal has not been rewritten for
// `staleSeconds` (the pid may have been reused by then).
bool IsAbandoned(const SessionJournal& journal, int64_t nowSeconds, int64_t staleSeconds = 10);
// Whether the folder holds a recording that ended without being finished:
// its journal says so, or it is abandoned.
bool IsInterrupted(const std::string& projectDir, int64_t nowSeconds);

}  // namespace korvel::recorder
