#include "recorder/finish.h"

#include "base/files.h"
#include "media/probe.h"
#include "project/files.h"
#include "recorder/finalize.h"
#include "recorder/pipewire_capture_args.h"
#include "recorder/session_journal.h"

namespace korvel::recorder {

std::vector<std::string> playableSegments(const base::Context& ctx, const std::vector<std::string>& segments) {
  std::vector<std::string> out;
  for (const auto& s : withoutEmptySegments(existingFiles(segments))) {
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
  // The session is over whatever happens next: a failed join leaves the
  // segments, never a journal that would be finished again at every start.
  RemoveSessionJournal(dir);
  // A Wayland recording's kept picture, left by a studio that did not stop it.
  base::RemoveFile(base::JoinPath(dir, kLastFrameFile));
  if (auto err = finalizeSegments(ctx, dir, playableSegments(ctx, plan.segments), r.raw_video_path,
                                  project::kScreenJoinList, ffmpeg)) {
    return {RecordingResult{}, err};
  }

  auto joinAux = [&](const std::vector<std::string>& segs, const char* output, const char* listName,
                     std::string& resultPath) {
    if (segs.empty()) return;
    const std::string out = base::JoinPath(dir, output);
    if (!finalizeSegments(ctx, dir, playableSegments(ctx, segs), out, listName, ffmpeg)) resultPath = out;
  };
  joinAux(plan.webcamSegs, project::kWebcamFile, project::kWebcamJoinList, r.webcam_video_path);
  joinAux(plan.micSegs, project::kMicTrackFile, project::kMicJoinList, r.mic_track_path);
  joinAux(plan.sysAudioSegs, project::kSystemTrackFile, project::kSystemJoinList, r.system_track_path);

  (void)project::SaveEventLog(r.events_json_path, plan.screenWidth, plan.screenHeight, plan.fps, plan.events);
  r.clicks_count = static_cast<int>(plan.events.size());

  if (auto err = media::GenerateProxy(ctx, r.raw_video_path, r.proxy_video_path)) return {RecordingResult{}, err};
  // What the file holds, not what the clock counted: a capture that died or
  // lagged holds less.
  r.duration_sec = media::ProbeVideoDuration(ctx, r.raw_video_path);
  r.raw_size_mb = media::fileSizeMB(r.raw_video_path);
  r.proxy_size_mb = media::fileSizeMB(r.proxy_video_path);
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
  return FinishRecording(ctx, plan, ffmpeg);
}

}  // namespace korvel::recorder
