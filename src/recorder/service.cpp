#include "recorder/service.h"

#include <future>
#include <thread>

#include "base/files.h"
#include "base/text.h"
#include "media/probe.h"
#include "recorder/capture_area.h"
#include "recorder/capture_args.h"
#include "recorder/devices.h"
#include "recorder/event_log.h"
#include "recorder/finalize.h"

namespace korvel::recorder {
namespace {

constexpr int kDefaultFPS = 30;

double seconds(base::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

base::ProcessOptions captureProcessOptions() {
  base::ProcessOptions o;
  o.stdin_pipe = true;        // "q" on standard input ends a capture cleanly
  o.capture_output = false;   // a capture runs for minutes; nothing reads its log
  return o;
}

// Asks FFmpeg to finish writing ("q"), then closes its input; errors of a
// process that already ended are of no interest.
void askToQuit(base::Process& p) {
  (void)p.WriteStdin("q\n");
  p.CloseStdin();
}

}  // namespace

std::optional<auxProcess> startAuxFFmpeg(const base::Context& ctx, const std::string& program,
                                         const std::vector<std::string>& args) {
  auto started = base::Process::Start(ctx, program, args, captureProcessOptions());
  if (!started.ok()) return std::nullopt;
  return auxProcess{std::shared_ptr<base::Process>(std::move(started.value()))};
}

void stopAuxFFmpeg(std::optional<auxProcess> p, std::chrono::milliseconds limit) {
  if (!p || !p->cmd) return;
  askToQuit(*p->cmd);
  auto exited = std::make_shared<std::promise<void>>();
  auto done = exited->get_future();
  std::thread([proc = p->cmd, exited] {
    proc->Wait();
    exited->set_value();
  }).detach();
  if (done.wait_for(limit) == std::future_status::timeout) p->cmd->Kill();
}

CaptureDevices resolveLinuxDevices(const base::Context& ctx, const Options& opts, const std::string& program) {
  CaptureDevices d{base::TrimSpace(opts.webcam_device), base::TrimSpace(opts.mic_device),
                   base::TrimSpace(opts.system_audio_device)};
  if ((opts.record_mic && !d.mic.empty()) || (opts.record_system_audio && !d.system_audio.empty())) {
    auto sources = listPulseSources(ctx, program);
    d.mic = resolvePulseSource(sources, d.mic);
    d.system_audio = resolvePulseSource(sources, d.system_audio);
  }
  if (opts.record_webcam && !d.webcam.empty()) {
    d.webcam = resolveCamera(listV4L2Cameras("/sys/class/video4linux"), d.webcam);
  }
  return d;
}

Service::Service(ServiceConfig cfg) : cfg_(std::move(cfg)) {}

Service::~Service() { Stop(); }

base::Clock::time_point Service::now() const { return cfg_.now ? cfg_.now() : base::Clock::now(); }

platform::Desktop& Service::desktop() const { return cfg_.desktop ? *cfg_.desktop : platform::SystemDesktop(); }

base::Error Service::Start(const base::Context& ctx, const std::string& projectDir, const Options& opts) {
  std::lock_guard lock(mu_);
  if (active_) return base::Error(kErrAlreadyRecording);

  std::optional<WindowBounds> bounds;
  const std::string title = base::TrimSpace(opts.window_title);
  if (!title.empty()) {
    bounds = FocusAndMeasureWindow(desktop(), title);
    if (bounds) std::this_thread::sleep_for(cfg_.focusSettle);
  }
  bounds = LeaveOutCaptureExcluded(desktop(), bounds);  // the studio's floating bar stays out of the picture

  projectDir_ = projectDir;
  opts_ = opts;
  if (opts_.fps <= 0) opts_.fps = kDefaultFPS;
  bounds_ = bounds.value_or(WindowBounds{});
  hasBounds_ = bounds.has_value();
  segments_.clear();
  webcamSegs_.clear();
  micSegs_.clear();
  sysAudioSegs_.clear();
  accumulatedDur_ = {};
  paused_ = false;
  devices_ = cfg_.resolveDevices ? cfg_.resolveDevices(ctx, opts_) : resolveLinuxDevices(ctx, opts_, cfg_.ffmpeg);

  TRY(wayland_, OpenScreenBackend(ctx, desktop(), opts_.hide_mouse, cfg_.restoreTokens));
  if (auto err = startSegmentLocked(ctx)) {
    wayland_.reset();
    return err;
  }

  clickTracker_.reset();
  if (opts_.track_clicks) {
    ClickTracker::Config tc;
    tc.now = cfg_.now;
    clickTracker_ = NewClickTracker(desktop(), bounds_, hasBounds_, std::move(tc));
    clickTracker_->Start();
  }
  active_ = true;
  return {};
}

base::Error Service::startSegmentLocked(const base::Context& ctx) {
  const int n = static_cast<int>(segments_.size()) + 1;
  std::optional<WindowBounds> bounds;
  if (hasBounds_) bounds = bounds_;

  const std::string screenOut = base::JoinPath(projectDir_, segmentFileName("capture_seg", n, ".mp4"));
#ifdef _WIN32
  Args screenArgs = windowsScreenArgs(opts_.fps, opts_.hide_mouse, bounds, screenOut);
#else
  Args screenArgs = linuxScreenArgs(desktop().ScreenName(), opts_.fps, opts_.hide_mouse, bounds, screenOut);
#endif
  auto started = wayland_ ? wayland_->StartSegment(ctx, opts_.fps, screenOut)
                          : base::Process::Start(ctx, cfg_.ffmpeg, screenArgs, captureProcessOptions());
  if (!started.ok() && wayland_) return started.error();
  if (!started.ok()) return base::Errorf("no se pudo iniciar FFmpeg para grabar: %w", started.error());
  cmd_ = std::move(started.value());
  segStartedAt_ = now();
  segments_.push_back(screenOut);

  auto startAux = [&](bool wanted, const std::string& picked, const std::string& device, const char* stem,
                      const char* ext, Args (*build)(const std::string&, const std::string&),
                      std::optional<auxProcess>& slot, std::vector<std::string>& segs) {
    if (!wanted || base::TrimSpace(picked).empty()) return;
    const std::string out = base::JoinPath(projectDir_, segmentFileName(stem, n, ext));
    auto proc = startAuxFFmpeg(ctx, cfg_.ffmpeg, build(device, out));
    if (!proc) return;  // that source simply has no file for this segment
    slot = std::move(proc);
    segs.push_back(out);
  };
#ifdef _WIN32
  const auto webcamArgs = windowsWebcamArgs, micArgs = windowsMicArgs, sysArgs = windowsSystemAudioArgs;
#else
  const auto webcamArgs = linuxWebcamArgs, micArgs = linuxMicArgs, sysArgs = linuxSystemAudioArgs;
#endif
  startAux(opts_.record_webcam, opts_.webcam_device, devices_.webcam, "webcam_seg", ".mp4", webcamArgs, webcamProc_,
           webcamSegs_);
  startAux(opts_.record_mic, opts_.mic_device, devices_.mic, "mic_seg", ".m4a", micArgs, micProc_, micSegs_);
  startAux(opts_.record_system_audio, opts_.system_audio_device, devices_.system_audio, "sys_seg", ".m4a", sysArgs,
           sysAudioProc_, sysAudioSegs_);
  return {};
}

void Service::stopProcessLocked() {
  if (!cmd_) return;
  if (wayland_) {
    WaylandScreen::FinishSegment(*cmd_);
  } else {
    askToQuit(*cmd_);
    cmd_->Wait();
  }
  cmd_.reset();
}

void Service::stopAllProcessesLocked() {
  std::vector<std::thread> stops;
  for (auto* slot : {&webcamProc_, &micProc_, &sysAudioProc_}) {
    if (!*slot) continue;
    stops.emplace_back(stopAuxFFmpeg, std::move(*slot), std::chrono::milliseconds(std::chrono::seconds(4)));
    slot->reset();
  }
  stopProcessLocked();
  for (auto& t : stops) t.join();
}

base::Error Service::Pause() {
  std::lock_guard lock(mu_);
  if (!active_ || paused_) return {};
  if (clickTracker_) clickTracker_->Pause();
  accumulatedDur_ += now() - segStartedAt_;
  stopAllProcessesLocked();
  paused_ = true;
  return {};
}

base::Error Service::Resume(const base::Context& ctx) {
  std::lock_guard lock(mu_);
  if (!active_ || !paused_) return {};
  RETURN_IF_ERROR(startSegmentLocked(ctx));
  if (clickTracker_) clickTracker_->Resume();
  paused_ = false;
  return {};
}

base::Result<RecordingResult> Service::StopAndFinalize(const base::Context& ctx) {
  std::optional<EventLog> clicks;
  std::vector<std::string> segments, webcamSegs, micSegs, sysAudioSegs;
  base::Clock::duration recorded{};
  int fps = kDefaultFPS;
  std::string dir;
  platform::ScreenSize castSize{};  // a Wayland screen's size, which X11 cannot tell
  {
    std::lock_guard lock(mu_);
    if (!active_) return base::Error(kErrNotRecording);
    if (clickTracker_) {
      clicks = clickTracker_->Stop();
      clickTracker_.reset();
    }
    if (!paused_) {
      accumulatedDur_ += now() - segStartedAt_;
      stopAllProcessesLocked();
    }
    if (wayland_) castSize = {wayland_->stream().width, wayland_->stream().height};
    wayland_.reset();
    segments.swap(segments_);
    webcamSegs.swap(webcamSegs_);
    micSegs.swap(micSegs_);
    sysAudioSegs.swap(sysAudioSegs_);
    recorded = accumulatedDur_;
    fps = opts_.fps;
    dir = projectDir_;
    active_ = false;
    paused_ = false;
  }
  // From here on a new recording may start while this one is finished.

  RecordingResult r;
  r.project_dir = dir;
  r.raw_video_path = base::JoinPath(dir, "raw_capture.mp4");
  r.proxy_video_path = base::JoinPath(dir, "proxy_ai.mp4");
  r.events_json_path = base::JoinPath(dir, "events.json");
  if (auto err = finalizeSegments(ctx, dir, withoutTracklessSegments(segments), r.raw_video_path,
                                  "capture_concat.txt", cfg_.ffmpeg)) {
    return {RecordingResult{}, err};
  }

  auto joinAux = [&](const std::vector<std::string>& segs, const char* output, const char* listName,
                     std::string& resultPath) {
    if (segs.empty()) return;
    const std::string out = base::JoinPath(dir, output);
    if (!finalizeSegments(ctx, dir, withoutTracklessSegments(existingFiles(segs)), out, listName, cfg_.ffmpeg)) {
      resultPath = out;
    }
  };
  joinAux(webcamSegs, "webcam_raw.mp4", "webcam_concat.txt", r.webcam_video_path);
  joinAux(micSegs, "track_mic.m4a", "mic_concat.txt", r.mic_track_path);
  joinAux(sysAudioSegs, "track_system.m4a", "sys_concat.txt", r.system_track_path);

  if (clicks) {
    (void)SaveEventLog(r.events_json_path, clicks->screen_width, clicks->screen_height, fps, clicks->events);
    r.clicks_count = static_cast<int>(clicks->events.size());
  } else {
    auto screen = castSize.width > 0 ? castSize : desktop().PrimaryScreenSize();
    (void)SaveEventLog(r.events_json_path, screen.width, screen.height, fps, {});
  }

  if (auto err = media::GenerateProxy(ctx, r.raw_video_path, r.proxy_video_path)) return {RecordingResult{}, err};
  r.duration_sec = seconds(recorded);
  r.raw_size_mb = media::fileSizeMB(r.raw_video_path);
  r.proxy_size_mb = media::fileSizeMB(r.proxy_video_path);
  return r;
}

base::Error Service::Stop() {
  std::lock_guard lock(mu_);
  if (clickTracker_) {
    clickTracker_->Stop();  // the log of an abandoned recording is dropped
    clickTracker_.reset();
  }
  stopAllProcessesLocked();
  wayland_.reset();
  active_ = false;
  paused_ = false;
  return {};
}

double Service::ElapsedSeconds() {
  std::lock_guard lock(mu_);
  if (active_ && !paused_) return seconds(accumulatedDur_ + (now() - segStartedAt_));
  return seconds(accumulatedDur_);
}

bool Service::IsRecording() {
  std::lock_guard lock(mu_);
  return active_;
}

bool Service::IsPaused() {
  std::lock_guard lock(mu_);
  return active_ && paused_;
}

}  // namespace korvel::recorder
