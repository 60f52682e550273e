#include "recorder/finish.h"

#include <unistd.h>

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "base/files.h"
#include "base/log.h"
#include "base/process.h"
#include "base/text.h"
#include "media/probe.h"
#include "project/files.h"
#include "recorder/finalize.h"
#include "recorder/mp4_boxes.h"
#include "recorder/pipewire_capture_args.h"
#include "recorder/service.h"
#include "recorder/session_journal.h"
#include "recorder/texts.h"
#include "recorder/track_clock.h"

namespace korvel::recorder {
namespace {

std::optional<double> startOf(const FinishPlan& plan, const std::string& segment) {
  auto it = plan.starts.find(base::BaseName(segment));
  if (it == plan.starts.end()) return std::nullopt;
  return it->second;
}

// The screen segments as the join lays them end to end. A capture writes
// whole frames at its rate; the probe prints hundredths, so the length is
// taken at the nearest frame.
std::vector<ScreenSpan> screenSpans(const base::Context& ctx, const FinishPlan& plan,
                                    const std::vector<std::string>& segments) {
  std::vector<ScreenSpan> out;
  const double fps = plan.fps > 0 ? plan.fps : 30;
  for (const auto& s : segments) {
    const double probed = media::ProbeVideoDuration(ctx, s);
    out.push_back({SegmentNumber(s), startOf(plan, s), std::round(probed * fps) / fps});
  }
  return out;
}

// Joins a track's segments laid on the screen's clock. Like every join, it
// removes the segments only once the track is whole, and keeps them when it fails.
base::Error joinTrack(const base::Context& ctx, const std::vector<std::string>& segments,
                      const std::vector<std::string>& args, const std::string& output, const std::string& ffmpeg) {
  auto run = base::RunCombined(ctx, ffmpeg, args);
  if (!run.ok()) {
    base::IgnoreError(base::RemoveFile(output), "tidying: the half-written track plays nothing");
    return base::Errorf(kErrJoinPausesFmt, base::BaseName(output), run.error(), base::TrimSpace(run.value()));
  }
  for (const auto& s : segments) base::IgnoreError(base::RemoveFile(s), "joined: the track holds them");
  return {};
}

// The journal of a recording whose join failed, brought up to what the plan
// holds; on a disk too full to write it, the last one written stays and
// tells the same once it is old.
void keepForLater(const FinishPlan& plan) {
  SessionJournal j;
  j.pid = static_cast<int>(::getpid());
  j.updated_at = static_cast<int64_t>(std::time(nullptr));
  j.fps = plan.fps;
  j.screen_width = plan.screenWidth;
  j.screen_height = plan.screenHeight;
  for (const auto& s : plan.segments) j.segments.push_back(base::BaseName(s));
  for (const auto& s : plan.webcamSegs) j.webcam_segments.push_back(base::BaseName(s));
  for (const auto& s : plan.micSegs) j.mic_segments.push_back(base::BaseName(s));
  for (const auto& s : plan.sysAudioSegs) j.system_segments.push_back(base::BaseName(s));
  j.missing_sources = plan.missingSources;
  j.events = plan.events;
  for (const auto& [file, start] : plan.starts) j.starts.push_back({file, start});
  j.ended = true;
  base::IgnoreError(SaveSessionJournal(plan.dir, j),
                    "on a full disk the journal written last stays and tells the same");
}

}  // namespace

std::vector<std::string> PlayableSegments(const base::Context& ctx, const std::vector<std::string>& segments) {
  std::vector<std::string> out;
  for (const auto& s : WithoutEmptySegments(existingFiles(segments))) {
    if (media::ProbeVideoDuration(ctx, s) > 0) out.push_back(s);
  }
  return out;
}

base::Result<RecordingResult> FinishRecording(const base::Context& ctx, const FinishPlan& plan,
                                              const std::string& ffmpeg) {
  const std::string& dir = plan.dir;
  RecordingResult r;
  r.project_dir = dir;
  r.raw_video_path = base::JoinPath(dir, project::kRawCaptureFile);
  r.proxy_video_path = base::JoinPath(dir, project::kProxyFile);
  r.events_json_path = base::JoinPath(dir, project::kEventsFile);
  r.missing_sources = plan.missingSources;
  const std::vector<std::string> screen = PlayableSegments(ctx, plan.segments);
  if (screen.empty()) {
    // Nothing plays: nothing to finish later either.
    RemoveSessionJournal(dir);
    return {RecordingResult{}, base::Error(kErrNoSegments)};
  }
  const std::vector<ScreenSpan> spans = screenSpans(ctx, plan, screen);
  if (auto err = finalizeSegments(ctx, dir, screen, r.raw_video_path, project::kScreenJoinList, ffmpeg)) {
    // What plays is kept: the segments stay with a journal that says the
    // recording ended, so it is finished once there is room.
    keepForLater(plan);
    RecordingResult waiting;  // names only the folder that waits
    waiting.project_dir = dir;
    if (err.text().find(kNoSpaceLeft) == std::string::npos) return {waiting, err};
    double kept = 0;
    for (const auto& s : spans) kept += s.duration_sec;
    return {waiting, base::Error(fmt::format(kErrNoSpaceToFinishFmt, kept))};
  }
  RemoveSessionJournal(dir);
  // A Wayland recording's kept picture, left by a studio that did not stop it.
  base::IgnoreError(base::RemoveFile(base::JoinPath(dir, kLastFrameFile)), "a picture nobody will show again");

  // A track that cannot be joined is not reported: its path stays empty.
  auto joinAux = [&](const std::vector<std::string>& segs, const char* output, bool webcam,
                     const SoundTrackFormat& format, std::string& resultPath) {
    const std::vector<std::string> playable = PlayableSegments(ctx, segs);
    if (playable.empty()) return;
    std::vector<TrackSegment> track;
    for (const auto& s : playable) {
      std::optional<double> start = startOf(plan, s);
      if (!webcam && start) {
        if (auto timing = ReadFragmentTiming(s)) {
          *start += StampLeadSec(timing->stampedTicks, timing->packets, timing->timescale);
        }
      }
      track.push_back({s, start});
    }
    auto pieces = LayOnScreenClock(spans, track);
    if (!webcam) {
      for (auto& p : pieces) {
        if (!p.path.empty()) p.offset_sec -= kAacPrimingSec;
      }
    }
    const std::string out = base::JoinPath(dir, output);
    std::vector<std::string> args;
    if (webcam) {
      const media::Size size = media::ProbeVideoDimensions(ctx, playable.front());
      args = WebcamTrackJoinArgs(pieces, size.width, size.height, out);
    } else {
      args = SoundTrackJoinArgs(pieces, format, out);
    }
    if (joinTrack(ctx, playable, args, out, ffmpeg).ok()) resultPath = out;
  };
  joinAux(plan.webcamSegs, project::kWebcamFile, true, {}, r.webcam_video_path);
  joinAux(plan.micSegs, project::kMicTrackFile, false, kMicTrackFormat, r.mic_track_path);
  joinAux(plan.sysAudioSegs, project::kSystemTrackFile, false, kSystemTrackFormat, r.system_track_path);

  // Clicks are counted as the log on disk holds them: a log that could not be
  // written holds none, and the note says why.
  if (base::Error err =
          project::SaveEventLog(r.events_json_path, plan.screenWidth, plan.screenHeight, plan.fps, plan.events)) {
    r.events_json_path.clear();
    r.missing_sources.push_back(fmt::format(kClickLogNotSavedFmt, err.text()));
  } else {
    r.clicks_count = static_cast<int>(plan.events.size());
  }

  if (auto err = media::GenerateProxy(ctx, r.raw_video_path, r.proxy_video_path)) return {RecordingResult{}, err};
  // What the file holds, not what the clock counted: a capture that died or
  // lagged holds less.
  r.duration_sec = media::ProbeVideoDuration(ctx, r.raw_video_path);
  r.raw_size_mb = media::fileSizeMB(r.raw_video_path);
  r.proxy_size_mb = media::fileSizeMB(r.proxy_video_path);
  if (plan.input) {
    // The render then draws no cursor or keycaps of its own; the recording is whole without them.
    if (auto err = SaveInputLog(plan.dir, *plan.input, plan.cursorInPicture)) {
      base::LogLine("no se guardó el registro del puntero y las teclas: " + err.text());
    }
  }
  return r;
}

base::Result<RecordingResult> FinishInterrupted(const base::Context& ctx, const std::string& projectDir,
                                                const std::string& ffmpeg) {
  auto journal = LoadSessionJournal(projectDir);
  if (!journal.ok() && journal->segments.empty()) {
    RemoveSessionJournal(projectDir);
    return journal.error();
  }
  auto paths = [&](const std::vector<std::string>& names) {
    std::vector<std::string> out;
    // Names only: a journal cannot point outside its own folder.
    for (const auto& n : names) out.push_back(base::JoinPath(projectDir, base::BaseName(n)));
    return out;
  };
  FinishPlan plan;
  plan.dir = projectDir;
  plan.segments = paths(journal->segments);
  plan.webcamSegs = paths(journal->webcam_segments);
  plan.micSegs = paths(journal->mic_segments);
  plan.sysAudioSegs = paths(journal->system_segments);
  plan.events = journal->events;
  plan.screenWidth = journal->screen_width > 0 ? journal->screen_width : 1920;
  plan.screenHeight = journal->screen_height > 0 ? journal->screen_height : 1080;
  plan.fps = journal->fps > 0 ? journal->fps : 30;
  plan.missingSources = journal->missing_sources;
  for (const auto& st : journal->starts) plan.starts[base::BaseName(st.file)] = st.start;
  return FinishRecording(ctx, plan, ffmpeg);
}

}  // namespace korvel::recorder
