/*
 * Runs a recording as numbered segments, with one capture process for the screen and one for each
 * sound or camera source asked for. Start checks the screen and the disk, launches segment 1 and
 * hands the session to a watch thread; Pause and Resume end one set of processes and launch the
 * next. The session state sits under mu_, which methods ending in Locked expect to be held
 * already, while the callbacks sit under endedMu_, taken after mu_ where both are needed. A
 * session ends through takeSessionLocked, which moves its file lists into a FinishPlan so that
 * joining them runs without the lock, or through Stop, which joins nothing.
 */
#include "recorder/service.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <future>
#include <thread>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/files.h"
#include "base/text.h"
#include "media/probe.h"
#include "project/click_log.h"
#include "project/files.h"
#include "recorder/capture_args.h"
#include "recorder/devices.h"
#include "recorder/finalize.h"
#include "recorder/session_journal.h"
#include "recorder/session_type.h"
#include "recorder/track_clock.h"

namespace korvel::recorder {
namespace {

constexpr int kDefaultFPS = 30;

double seconds(base::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

base::ProcessOptions captureProcessOptions() {
  base::ProcessOptions o;
  o.stdin_pipe = true;  // "q" on standard input ends a capture cleanly
  // Kept for the cause of a capture that ends by itself; FFmpeg prints only
  // errors, so a capture of hours keeps a few lines.
  o.capture_output = true;
  return o;
}

constexpr const char* kSourceWebcam = "webcam";
constexpr const char* kSourceMic = "mic";
constexpr const char* kSourceSystem = "system";

std::string sourceNote(const char* label, const std::string& picked) {
  const std::string name = base::TrimSpace(picked);
  return name.empty() ? std::string(label) : fmt::format("{} «{}»", label, name);
}

// The division rounds down, so an amount refused for being under 100 MB reads as 99 MB at most.
std::string megabytes(int64_t bytes) { return fmt::format("{} MB", bytes / (1024 * 1024)); }

int64_t wallSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

bool fileHasData(const std::string& path) { return base::FileSize(path) > 0; }

// Drops the folder from each path, so the journal lists plain file names.
std::vector<std::string> baseNames(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(base::BaseName(p));
  return out;
}

// Asks FFmpeg to finish writing ("q"), then closes its input; errors of a
// process that already ended are of no interest.
void askToQuit(base::Process& p) {
  base::IgnoreError(p.WriteStdin("q\n"), "errors of a process that already ended are of no interest");
  p.CloseStdin();
}

}  // namespace

// The source, note and output path stay blank here; startAux in startSegmentLocked fills them in
// before the process goes into its slot.
std::optional<auxProcess> startAuxFFmpeg(const base::Context& ctx, const std::string& program,
                                         const std::vector<std::string>& args) {
  auto started = base::Process::Start(ctx, program, args, captureProcessOptions());
  if (!started.ok()) return std::nullopt;
  return auxProcess{std::shared_ptr<base::Process>(std::move(started.value())), "", "", ""};
}

// Waits on a helper thread because Wait has no time limit of its own here. An absent process
// counts as a clean end, so a caller need not check first.
base::Error stopAuxFFmpeg(std::optional<auxProcess> p, std::chrono::milliseconds limit) {
  if (!p || !p->cmd) return {};
  askToQuit(*p->cmd);
  // Shared with the detached thread, which may still be in Wait when this function has given up
  // and returned. The thread also holds its own reference to the process, so neither can vanish
  // under it.
  auto exited = std::make_shared<std::promise<base::Error>>();
  auto done = exited->get_future();
  std::thread([proc = p->cmd, exited] { exited->set_value(proc->Wait()); }).detach();
  if (done.wait_for(limit) == std::future_status::timeout) {
    p->cmd->Kill();
    return base::Error("signal: killed");
  }
  return done.get();
}

// Asks the sound server at most once for both sound sources, and not at all when neither is both
// wanted and named. A blank name stays blank, which startSegmentLocked reports as a source without
// a device.
CaptureDevices ResolveLinuxDevices(const base::Context& ctx, const Options& opts, const std::string& program) {
  CaptureDevices d{base::TrimSpace(opts.webcam_device), base::TrimSpace(opts.mic_device),
                   base::TrimSpace(opts.system_audio_device)};
  if ((opts.record_mic && !d.mic.empty()) || (opts.record_system_audio && !d.system_audio.empty())) {
    auto sources = ListPulseSources(ctx, program);
    d.mic = ResolvePulseSource(sources, d.mic);
    d.system_audio = ResolvePulseSource(sources, d.system_audio);
  }
  if (opts.record_webcam && !d.webcam.empty()) {
    d.webcam = ResolveCamera(ListV4L2Cameras("/sys/class/video4linux"), d.webcam);
  }
  return d;
}

// Walks the whole output and keeps the last line that passes the filters, so a later error
// replaces an earlier one. With none left, the answer falls back on the exit status, or on a fixed
// text when there is no exit error either.
std::string CaptureFailureLine(const std::string& output, const base::Error& exit) {
  // FFmpeg's closing remarks say that it failed, not why.
  static const char* const kGeneric[] = {"Conversion failed!", "Exiting normally", "Error closing file",
                                         "Last message repeated"};
  // A line tagged with its level ("[x11grab @ 0x55] [error] ..."): only
  // errors name a cause; the tag itself is dropped.
  static const RE2 tagged(R"(^((?:\[[^\]]* @ 0x[0-9a-fA-F]+\] )?)\[(\w+)\] (.*)$)");
  std::string last;
  size_t start = 0;
  while (start < output.size()) {
    // Splits at carriage returns too, since FFmpeg ends its progress lines with them. A "\r\n"
    // pair gives an empty piece, which is skipped below.
    size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    std::string line = base::TrimSpace(output.substr(start, end - start));
    start = end + 1;
    std::string context, level, text;
    // "[x11grab @ 0x55] [error] Cannot open display" gives the context "[x11grab @ 0x55] ", the
    // level "error" and the text, and is kept as "[x11grab @ 0x55] Cannot open display". The same
    // line at level "warning" is skipped, and a line without a level tag goes on as it is.
    if (RE2::FullMatch(line, tagged, &context, &level, &text)) {
      if (level != "error" && level != "fatal" && level != "panic") continue;
      line = base::TrimSpace(context + text);
    }
    if (line.empty()) continue;
    bool generic = false;
    for (const char* g : kGeneric) generic = generic || line.rfind(g, 0) == 0;
    if (!generic) last = line;
  }
  if (!last.empty()) return last;
  return exit ? fmt::format(kFFmpegEndedFmt, exit.text()) : kFFmpegEndedSilently;
}

// Looks for each known phrase anywhere in the line and takes the first hit in table order, so the
// order matters if a line holds two of them.
std::string SourceFailureText(const std::string& line) {
  static const struct {
    const char* says;
    const char* means;
  } kKnown[] = {
      {"No such process", kNoSoundServer},      {"Connection refused", kNoSoundServer},
      {"No such entity", kNoSuchDevice},        {"No such file or directory", kNoSuchDevice},
      {"Device or resource busy", kDeviceBusy}, {"Permission denied", kDeviceDenied},
  };
  for (const auto& k : kKnown) {
    if (line.find(k.says) != std::string::npos) return fmt::format("{} ({})", k.means, line);
  }
  return line;
}

base::Error CheckX11Screen(const std::string& screen) {
  // An empty WAYLAND_DISPLAY counts as unset. The value only selects which error is given; it does
  // not change whether the screen is accepted.
  const bool wayland = std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY");
  auto refuse = [&] {
    if (wayland) {
      return base::Error(kErrWaylandOnly);
    }
    return base::Error(kErrNoXServer);
  };
  if (base::TrimSpace(screen).empty()) return refuse();
  // ":78" and ":78.0" are local; "host:0" is not ours to check.
  if (screen[0] != ':') return {};
  // ":78.0" becomes "78.0", then "78", and the check looks for /tmp/.X11-unix/X78. Without a dot,
  // find gives npos and the whole number is kept. The digits test also keeps slashes out of the
  // path built from it.
  std::string number = screen.substr(1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return refuse();
  if (!base::PathExists("/tmp/.X11-unix/X" + number)) return refuse();
  return {};
}

Service::Service(ServiceConfig cfg) : cfg_(std::move(cfg)) {}

// Stop clears active_ and wakes the watch thread, which then returns. The threads are moved out
// under the lock but joined without it, because a watch thread needs mu_ to leave its wait or to
// report a finish; joining while holding it would hang. A finish already under way is waited for.
Service::~Service() {
  base::IgnoreError(Stop(), "going away: whatever the capture says at its end has no one to go to");
  std::vector<std::thread> tasks;
  {
    std::lock_guard lock(mu_);
    tasks.swap(retired_);
    if (watch_.joinable()) tasks.push_back(std::move(watch_));
  }
  for (auto& t : tasks) t.join();
}

// f_bavail counts the blocks open to ordinary users, in units of f_frsize. The -1 must stay
// distinct from 0: callers skip their disk checks for a negative value, while 0 means a full disk.
int64_t FreeDiskBytes(const std::string& dir) {
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

double EstimatedCaptureBytesPerSecond(int width, int height, int fps) {
  // A quarter of a bit per pixel and frame: what a moving picture takes at
  // the capture's quality (an animated test pattern at 1080p and 30 fps
  // wrote 2.0 MB/s); the sound and the camera come well under 100 KB/s.
  const double pixels = static_cast<double>(std::max(width, 64)) * std::max(height, 64) * std::max(fps, 1);
  // For 1920x1080 at 30 fps: 62,208,000 pixels a second give 1,944,000 bytes, and with 102,400 for
  // the rest 2,046,400 bytes a second. The lower bounds on size and rate keep an unknown area of
  // 0x0 from giving a zero estimate for the picture.
  return pixels * 0.25 / 8 + 100 * 1024;
}

// With 1 GiB free, a reserve of 100 MiB and 2,046,400 bytes a second, 968,884,224 bytes last about
// 473 seconds, or 7.9 minutes. Free space below the reserve gives 0, not a negative time.
double MinutesOfRecordingLeft(int64_t freeBytes, int64_t reserveBytes, double bytesPerSecond) {
  if (bytesPerSecond <= 0) return 0;
  return std::max<double>(0, static_cast<double>(freeBytes - reserveBytes)) / bytesPerSecond / 60;
}

void Service::setOnLowSpace(LowSpaceFunc f) {
  std::lock_guard lock(endedMu_);
  onLowSpace_ = std::move(f);
}

void Service::setOnSourceLost(SourceLostFunc f) {
  std::lock_guard lock(endedMu_);
  onSourceLost_ = std::move(f);
}

// Minutes are rounded up and compared with the last number warned of, so 1.9 minutes warns as 2,
// 1.5 stays quiet and 0.9 warns as 1. The number only goes down within a recording, so space that
// is freed and used again brings no repeat. The callback runs with both mu_ and endedMu_ held.
void Service::warnLowSpaceLocked(int64_t freeBytes, double bytesPerSecond, double limitMinutes) {
  const double minutes = MinutesOfRecordingLeft(freeBytes, cfg_.minFreeBytes, bytesPerSecond);
  const int whole = static_cast<int>(std::ceil(minutes));
  if (minutes >= limitMinutes || whole >= warnedMinutes_) return;
  warnedMinutes_ = whole;
  std::lock_guard ended(endedMu_);
  if (onLowSpace_) onLowSpace_(minutes, whole <= 1 ? kLowSpaceUnderAMinute : fmt::format(kLowSpaceFmt, whole));
}

// Divides what the files of all segments hold by the recorded time, pauses left out, so the rate
// is an average over the whole recording. Files that are missing or still empty add nothing.
double Service::recordingRateLocked() {
  const double recorded = seconds(accumulatedDur_ + (paused_ ? base::Clock::duration{} : now() - segStartedAt_));
  int64_t written = 0;
  for (const auto& seg : {segments_, webcamSegs_, micSegs_, sysAudioSegs_}) {
    for (const auto& f : seg) written += std::max<int64_t>(0, base::FileSize(f));
  }
  // A few seconds in, the recording's own rate tells better than any estimate.
  if (recorded >= 3 && written > 0) return static_cast<double>(written) / recorded;
  // Before there is a rate to measure, the estimate uses the window's size if one was picked, else
  // the area the click log uses.
  const platform::ScreenSize area = hasBounds_ ? platform::ScreenSize{bounds_.W, bounds_.H} : clickLogSizeLocked();
  return EstimatedCaptureBytesPerSecond(area.width, area.height, opts_.fps);
}

void Service::setOnSessionEnded(SessionEndedFunc f) {
  std::lock_guard lock(endedMu_);  // waits for a report under way
  onEnded_ = std::move(f);
}

// The trackers get the same cfg_.now in Start, so their times and the session's clock agree when
// the source is replaced.
base::Clock::time_point Service::now() const { return cfg_.now ? cfg_.now() : base::Clock::now(); }

platform::Desktop& Service::desktop() const { return cfg_.desktop ? *cfg_.desktop : platform::SystemDesktop(); }

// Holds mu_ throughout, including the wait for the first segment, so other calls and the new watch
// thread block until it returns. Session state is touched only after the screen and disk checks
// pass, and active_ is set only once the capture has been confirmed.
base::Error Service::Start(const base::Context& ctx, const std::string& projectDir, const Options& opts) {
  std::lock_guard lock(mu_);
  if (active_) return base::Error(kErrAlreadyRecording);
#ifndef _WIN32
  // Refused at once: without an X server every capture would fail later. A
  // Wayland session records through the desktop portal instead.
  if (CurrentDisplaySession(desktop()) != DisplaySession::Wayland) {
    if (auto err =
            cfg_.checkScreen ? cfg_.checkScreen(desktop().ScreenName()) : CheckX11Screen(desktop().ScreenName())) {
      return err;
    }
  }
#endif
  const int64_t free = cfg_.freeBytes ? cfg_.freeBytes(projectDir) : FreeDiskBytes(projectDir);
  if (free >= 0 && free < cfg_.minFreeBytes) {
    return base::Error(fmt::format(kErrLowDiskFmt, megabytes(free)));
  }

  std::optional<WindowBounds> bounds;
  const std::string title = base::TrimSpace(opts.window_title);
  if (!title.empty()) {
    // The window is raised and measured before any capture starts. A title that matches nothing is
    // no error: the recording goes on without bounds.
    bounds = FocusAndMeasureWindow(desktop(), title);
    if (bounds) std::this_thread::sleep_for(cfg_.focusSettle);
  }

  projectDir_ = projectDir;
  opts_ = opts;
  if (opts_.fps <= 0) opts_.fps = kDefaultFPS;
  bounds_ = bounds.value_or(WindowBounds{});
  hasBounds_ = bounds.has_value();
  segments_.clear();
  webcamSegs_.clear();
  micSegs_.clear();
  sysAudioSegs_.clear();
  missing_.clear();
  missingSources_.clear();
  starts_.clear();
  accumulatedDur_ = {};
  paused_ = false;
  // Looked up once per recording; the segments started by Resume use the same answer.
  devices_ = cfg_.resolveDevices ? cfg_.resolveDevices(ctx, opts_) : ResolveLinuxDevices(ctx, opts_, cfg_.ffmpeg);

  TRY(wayland_, OpenScreenBackend(ctx, desktop(), opts_.hide_mouse, cfg_.restoreTokens));
  // The lists already hold the paths of whatever was launched, which is how the files of a failed
  // start are found and removed. Nothing is running by then, as startSegmentLocked stops its
  // processes when the screen capture fails.
  if (auto err = startSegmentLocked(ctx)) {
    wayland_.reset();
    // Nothing of a recording that never ran is left behind.
    for (const auto& seg : {segments_, webcamSegs_, micSegs_, sysAudioSegs_}) {
      for (const auto& f : seg) base::IgnoreError(base::RemoveFile(f), "tidying: the answer is why it failed");
    }
    RemoveSessionJournal(projectDir_);
    return err;
  }

  clickTracker_.reset();
  if (opts_.track_clicks) {
    ClickTracker::Config tc;
    tc.now = cfg_.now;
    clickTracker_ = NewClickTracker(desktop(), bounds_, hasBounds_, std::move(tc));
    clickTracker_->Start();
    // The pointer's path and the shortcuts, over the same area as the clicks.
    InputTracker::Config ic;
    ic.now = cfg_.now;
    ic.run = cfg_.trackInput;
    ic.fps = opts_.fps;
    // Takes its offset and size from the click tracker, so that one has to exist first; without
    // track_clicks neither is made.
    inputTracker_ = std::make_unique<InputTracker>(desktop(), clickTracker_->offsetX(), clickTracker_->offsetY(),
                                                   clickTracker_->width(), clickTracker_->height(), std::move(ic));
    inputTracker_->Start();
  }
  active_ = true;
  ctx_ = ctx;
  writeJournalLocked();
  if (free >= 0) {
    // Starting at 11 lets any whole number up to 10 through. If the start warns of 8 minutes, the
    // mark becomes 8 and is then lowered to 3, so a later warning of 2 still gets out. If it
    // already warned of 2, the next one comes at 1.
    warnedMinutes_ = static_cast<int>(kWarnAtStartMinutes) + 1;
    warnLowSpaceLocked(free, recordingRateLocked(), kWarnAtStartMinutes);
    // While it records, the warning comes again under 2 minutes.
    warnedMinutes_ = std::min(warnedMinutes_, static_cast<int>(kWarnWhileRecordingMinutes) + 1);
  }
  // A new number tells a watch thread of an earlier recording that its session is over, even
  // though active_ is true again.
  const uint64_t session = ++session_;
  // The old thread may be waiting for mu_, held here, so joining it now could hang, and assigning
  // over a joinable thread ends the program. It is set aside for the destructor to join.
  if (watch_.joinable()) retired_.push_back(std::move(watch_));
  watch_ = std::thread([this, session] { watch(session); });
  return {};
}

base::Error Service::startSegmentLocked(const base::Context& ctx) {
  // The screen list sets the number for all sources, so a microphone that missed segment 1 still
  // writes number 2 beside screen segment 2. A gap in its numbers shows which stretch it lacks.
  const int n = static_cast<int>(segments_.size()) + 1;
  std::optional<WindowBounds> bounds;
  if (hasBounds_) bounds = bounds_;

  const std::string screenOut = base::JoinPath(projectDir_, SegmentFileName(project::kScreenSegmentStem, n, ".mp4"));
#ifdef _WIN32
  Args screenArgs = WindowsScreenArgs(opts_.fps, opts_.hide_mouse, bounds, screenOut);
#else
  Args screenArgs = LinuxScreenArgs(desktop().ScreenName(), opts_.fps, opts_.hide_mouse, bounds, screenOut);
#endif
  // From here on, a null wayland_ means the X11 or Windows path, with cmd_ an FFmpeg that is asked
  // to quit on its standard input.
  auto started = wayland_ ? wayland_->StartSegment(ctx, opts_.fps, screenOut)
                          : base::Process::Start(ctx, cfg_.ffmpeg, screenArgs, captureProcessOptions());
  if (!started.ok() && wayland_) return started.error();
  if (!started.ok()) return base::Errorf(kErrFFmpegStartFmt, started.error());
  cmd_ = std::move(started.value());
  segments_.push_back(screenOut);

  // Launches one optional source. A blank choice or a process that will not start is noted as
  // missing and leaves the slot empty, but the segment goes on; only the screen capture can make
  // it fail. The path joins the list only after the launch succeeded.
  auto startAux = [&](bool wanted, const std::string& picked, const std::string& device, const char* source,
                      const char* label, const char* stem, const char* ext,
                      Args (*build)(const std::string&, const std::string&), std::optional<auxProcess>& slot,
                      std::vector<std::string>& segs) {
    if (!wanted) return;
    const std::string note = sourceNote(label, picked);
    if (base::TrimSpace(picked).empty()) {
      noteMissingLocked(source, note + kSourceNoDevice);
      return;
    }
    const std::string out = base::JoinPath(projectDir_, SegmentFileName(stem, n, ext));
    auto proc = startAuxFFmpeg(ctx, cfg_.ffmpeg, build(device, out));
    if (!proc) {  // that source simply has no file for this segment
      noteMissingLocked(source, note + kSourceNoFFmpeg);
      return;
    }
    proc->source = source;
    proc->note = note;
    proc->out = out;
    slot = std::move(proc);
    segs.push_back(out);
  };
#ifdef _WIN32
  const auto webcamArgs = WindowsWebcamArgs, micArgs = WindowsMicArgs, sysArgs = WindowsSystemAudioArgs;
#else
  const auto webcamArgs = LinuxWebcamArgs, micArgs = LinuxMicArgs, sysArgs = LinuxSystemAudioArgs;
#endif
  startAux(opts_.record_webcam, opts_.webcam_device, devices_.webcam, kSourceWebcam, "cámara",
           project::kWebcamSegmentStem, ".mp4", webcamArgs, webcamProc_, webcamSegs_);
  startAux(opts_.record_mic, opts_.mic_device, devices_.mic, kSourceMic, "micrófono", project::kMicSegmentStem, ".m4a",
           micArgs, micProc_, micSegs_);
  startAux(opts_.record_system_audio, opts_.system_audio_device, devices_.system_audio, kSourceSystem,
           "sonido del sistema", project::kSystemSegmentStem, ".m4a", sysArgs, sysAudioProc_, sysAudioSegs_);
  // Comes after the other sources are launched, so the wait for the screen file also gives them
  // time to fail.
  RETURN_IF_ERROR(confirmSegmentLocked());
  // The clock (and the click tracker, started or resumed right after) counts
  // from the moment the capture is seen writing.
  segStartedAt_ = now();
  return {};
}

base::Error Service::confirmSegmentLocked() {
  // Uses the steady clock directly, since cfg_.now may be a replaced clock that does not advance
  // while this loop sleeps.
  const auto limit = std::chrono::steady_clock::now() + cfg_.startCheck;
  // A Wayland cast writes nothing until its first one-second fragment is
  // whole, and its clock runs from the pipeline's start: waiting for data
  // there would only lengthen the segment. A cast that fails ends at once and
  // the watch task tells.
  const bool waitForData = !wayland_;
  while (waitForData && !cmd_->Exited() && !fileHasData(segments_.back()) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A device that cannot be opened ends its FFmpeg at once; give the others
  // the same short moment to say so.
  checkAuxiliaryLocked();
  // Running past the limit without data still counts as started; only a process that has ended is
  // a failure. The watch thread picks up a capture that ends later.
  if (!cmd_->Exited()) return {};
  base::Error exit = cmd_->Wait();
  std::string why = CaptureFailureLine(cmd_->Output(), exit);
  // Cleared first so that stopAllProcessesLocked deals with the other sources alone and does not
  // ask an ended process to quit.
  cmd_.reset();
  stopAllProcessesLocked();
  return base::Error(kErrScreenStart + why);
}

void Service::noteMissingLocked(const std::string& source, const std::string& note) {
  // One note per source and recording, the first cause.
  for (const auto& s : missingSources_) {
    if (s == source) return;
  }
  missingSources_.push_back(source);
  missing_.push_back(note);
  std::lock_guard ended(endedMu_);
  if (onSourceLost_) onSourceLost_(fmt::format(kSourceLostFmt, note));
}

// FFmpeg prints its description some time after launch, so this may find nothing and is called
// again on each watch round and at the end. The first time found for a file name stays.
void Service::noteStartLocked(const std::string& segment, base::Process& capture) {
  const std::string name = base::BaseName(segment);
  if (starts_.count(name)) return;
  if (auto start = CaptureStartTime(capture.Output())) starts_[name] = *start;
}

void Service::noteStartsLocked() {
  if (cmd_ && !wayland_ && !segments_.empty()) noteStartLocked(segments_.back(), *cmd_);
  for (auto* slot : {&webcamProc_, &micProc_, &sysAudioProc_}) {
    if (*slot) noteStartLocked((*slot)->out, *(*slot)->cmd);
  }
}

// Picks up sources whose process has ended on its own. The slot is emptied but the file stays in
// its list, so what was recorded still gets joined. The next Resume tries the source again, as
// that goes by the options and not by the notes.
void Service::checkAuxiliaryLocked() {
  for (auto* slot : {&webcamProc_, &micProc_, &sysAudioProc_}) {
    if (!*slot || !(*slot)->cmd->Exited()) continue;
    auto& proc = **slot;
    base::Error exit = proc.cmd->Wait();
    noteStartLocked(proc.out, *proc.cmd);  // what it recorded before it ended is laid by it
    noteMissingLocked(proc.source, proc.note + ": " + SourceFailureText(CaptureFailureLine(proc.cmd->Output(), exit)));
    slot->reset();
  }
}

// The click tracker comes first because its area may be a window and not the whole screen, and the
// logged positions are measured in it.
platform::ScreenSize Service::clickLogSizeLocked() {
  if (clickTracker_) return {clickTracker_->width(), clickTracker_->height()};
  if (wayland_) return {wayland_->stream().width, wayland_->stream().height};  // X11 cannot tell a cast's size
  return desktop().PrimaryScreenSize();
}

// Writes the whole state afresh on each call: after the start, on pause and resume, and about once
// a second from the watch thread.
void Service::writeJournalLocked() {
  SessionJournal j;
  j.pid = static_cast<int>(::getpid());
  j.updated_at = wallSeconds();
  j.fps = opts_.fps;
  const platform::ScreenSize area = clickLogSizeLocked();
  j.screen_width = area.width;
  j.screen_height = area.height;
  j.segments = baseNames(segments_);
  j.webcam_segments = baseNames(webcamSegs_);
  j.mic_segments = baseNames(micSegs_);
  j.system_segments = baseNames(sysAudioSegs_);
  j.missing_sources = missing_;
  if (clickTracker_) j.events = clickTracker_->Snapshot();
  for (const auto& [file, start] : starts_) j.starts.push_back({file, start});
  base::IgnoreError(SaveSessionJournal(projectDir_, j), "a full disk is caught by the watch task");
}

void Service::stopProcessLocked() {
  if (!cmd_) return;
  if (wayland_) {
    WaylandScreen::FinishSegment(*cmd_);
  } else {
    askToQuit(*cmd_);
    base::IgnoreError(cmd_->Wait(), "asked to quit: how it ended is read from its output files");
    // The process has ended, so its output is complete. This is the last chance to read the start
    // of a segment shorter than one watch round.
    if (!segments_.empty()) noteStartLocked(segments_.back(), *cmd_);
  }
  cmd_.reset();
}

// The other sources are asked to quit on threads of their own while the screen capture is stopped
// here, so they end at nearly the same moment and their time limits overlap instead of adding up.
// Slots are emptied first; the copies keep each process alive so its output can be read
// afterwards.
void Service::stopAllProcessesLocked() {
  struct Stopping {
    auxProcess proc;
    std::future<base::Error> exit;
  };
  std::vector<Stopping> stops;
  for (auto* slot : {&webcamProc_, &micProc_, &sysAudioProc_}) {
    if (!*slot) continue;
    auxProcess proc = **slot;
    slot->reset();
    auto exit = std::async(std::launch::async, [proc] { return stopAuxFFmpeg(proc); });
    stops.push_back({std::move(proc), std::move(exit)});
  }
  stopProcessLocked();
  for (auto& s : stops) {
    // A source that failed and wrote nothing is named; one that wrote and
    // only ended badly keeps its stretch.
    base::Error exit = s.exit.get();
    noteStartLocked(s.proc.out, *s.proc.cmd);
    // Both conditions are needed: a source killed at the time limit after writing data is not
    // reported, and neither is one that ended cleanly with an empty file.
    if (exit && !fileHasData(s.proc.out)) {
      noteMissingLocked(s.proc.source,
                        s.proc.note + ": " + SourceFailureText(CaptureFailureLine(s.proc.cmd->Output(), exit)));
    }
  }
}

// The trackers stop and the clock is read before the processes are asked to quit, because that can
// take seconds which must not count as recorded time. Pausing twice, or with no recording, does
// nothing and gives no error.
base::Error Service::Pause() {
  std::lock_guard lock(mu_);
  if (!active_ || paused_) return {};
  if (clickTracker_) clickTracker_->Pause();
  if (inputTracker_) inputTracker_->Pause();
  accumulatedDur_ += now() - segStartedAt_;
  stopAllProcessesLocked();
  // A cast sends nothing until the screen changes: the next segment starts from this picture.
  if (wayland_ && !segments_.empty()) wayland_->KeepLastFrame(segments_.back(), cfg_.ffmpeg);
  paused_ = true;
  writeJournalLocked();
  return {};
}

// Starts a new set of processes under the next number. If that fails, the session stays paused
// with its earlier segments intact, so it can be resumed again or finished. The trackers go on
// only after the segment is confirmed, in step with the clock.
base::Error Service::Resume(const base::Context& ctx) {
  std::lock_guard lock(mu_);
  if (!active_ || !paused_) return {};
  base::Error err = startSegmentLocked(ctx);
  writeJournalLocked();
  RETURN_IF_ERROR(err);
  if (clickTracker_) clickTracker_->Resume();
  if (inputTracker_) inputTracker_->Resume();
  paused_ = false;
  return {};
}

// The order matters: the area is read while the click tracker still exists, the trackers stop
// before the captures, and the notes and start times are copied after the processes have ended,
// since stopping them can add to both. A paused session has no processes left and its time is
// already added up.
FinishPlan Service::takeSessionLocked() {
  FinishPlan plan;
  plan.dir = projectDir_;
  plan.fps = opts_.fps;
  const platform::ScreenSize area = clickLogSizeLocked();
  plan.screenWidth = area.width;
  plan.screenHeight = area.height;
  if (clickTracker_) {
    plan.events = clickTracker_->Stop().events;
    clickTracker_.reset();
  }
  if (inputTracker_) {
    plan.input = inputTracker_->Stop();
    plan.cursorInPicture = !opts_.hide_mouse;
    inputTracker_.reset();
  }
  if (!paused_) {
    accumulatedDur_ += now() - segStartedAt_;
    checkAuxiliaryLocked();  // a source that ended on its own is named, not silently short
    stopAllProcessesLocked();
  }
  plan.segments.swap(segments_);
  plan.webcamSegs.swap(webcamSegs_);
  plan.micSegs.swap(micSegs_);
  plan.sysAudioSegs.swap(sysAudioSegs_);
  plan.missingSources = missing_;
  plan.starts = starts_;
  wayland_.reset();  // the portal session ends with the recording
  active_ = false;
  paused_ = false;
  // Raised under the same lock that clears active_, so WaitForFinishes cannot slip in between and
  // miss this recording. Each call must be paired with one finishedOne.
  ++finishing_;
  watchCv_.notify_all();
  return plan;
}

void Service::finishedOne() {
  std::lock_guard lock(mu_);
  --finishing_;
  finishedCv_.notify_all();
}

// Waits for recordings already taken from the session; one that is still running does not hold it
// up.
void Service::WaitForFinishes() {
  std::unique_lock lock(mu_);
  finishedCv_.wait(lock, [&] { return finishing_ == 0; });
}

// If the watch thread took the session first, active_ is already false and this answers that
// nothing is being recorded, so one recording is not finished twice.
base::Result<RecordingResult> Service::StopAndFinalize(const base::Context& ctx) {
  FinishPlan plan;
  {
    std::lock_guard lock(mu_);
    if (!active_) return base::Error(kErrNotRecording);
    plan = takeSessionLocked();
  }
  // From here on a new recording may start while this one is finished.
  auto kept = FinishRecording(ctx, plan, cfg_.ffmpeg);
  finishedOne();
  return kept;
}

// Wakes every watchInterval to look at the processes, and once a second to check the disk and
// write the journal. An empty why means carry on; otherwise this thread ends the session, finishes
// it and returns.
void Service::watch(uint64_t session) {
  using Steady = std::chrono::steady_clock;
  auto lastSecond = Steady::now();
  std::unique_lock lock(mu_);
  for (;;) {
    // Gives up the lock while waiting and holds it again afterwards. Stop and takeSessionLocked
    // notify, so the thread leaves without waiting out the interval.
    watchCv_.wait_for(lock, cfg_.watchInterval, [&] { return session_ != session || !active_; });
    if (session_ != session || !active_) return;
    noteStartsLocked();
    checkAuxiliaryLocked();
    std::string why;
    if (!paused_ && cmd_ && cmd_->Exited()) {
      base::Error exit = cmd_->Wait();
      const std::string line = CaptureFailureLine(cmd_->Output(), exit);
      // Filled by something else: said in Spanish, and what plays is kept.
      why = line.find(kNoSpaceLeft) != std::string::npos ? kStoppedDiskFilled : kStoppedCaptureEnded + line + ")";
    } else if (Steady::now() - lastSecond >= std::chrono::seconds(1)) {
      lastSecond = Steady::now();
      const int64_t free = cfg_.freeBytes ? cfg_.freeBytes(projectDir_) : FreeDiskBytes(projectDir_);
      if (free >= 0 && free < cfg_.minFreeBytes) {
        why = fmt::format(kStoppedDiskFullFmt, megabytes(free));
      } else {
        writeJournalLocked();
        if (free >= 0 && !paused_) warnLowSpaceLocked(free, recordingRateLocked(), kWarnWhileRecordingMinutes);
      }
    }
    if (why.empty()) continue;

    // Taken before the lock is released, so a StopAndFinalize that comes in later finds no active
    // session. Finishing then runs unlocked and a new recording can start meanwhile.
    FinishPlan plan = takeSessionLocked();
    const base::Context ctx = ctx_.value_or(base::Context::Background());
    lock.unlock();
    auto kept = FinishRecording(ctx, plan, cfg_.ffmpeg);
    // What plays is kept whatever failed (a full disk): it is finished later.
    if (!kept.ok() && PlayableSegments(ctx, plan.segments).empty()) {
      // Nothing played: no project is left, only what the user had there.
      for (const auto& seg : {plan.segments, plan.webcamSegs, plan.micSegs, plan.sysAudioSegs}) {
        for (const auto& f : seg) base::IgnoreError(base::RemoveFile(f), "tidying: the event says why it ended");
      }
      // The click log goes first because rmdir removes a folder only when it is empty. A folder
      // that holds anything else stays.
      base::IgnoreError(base::RemoveFile(base::JoinPath(plan.dir, project::kEventsFile)),
                        "tidying: the event says why it ended");
      ::rmdir(plan.dir.c_str());
    }
    // Done before the callback, so a receiver that calls WaitForFinishes does not wait for the
    // recording it is being told about.
    finishedOne();  // the files are whole: telling about them is another matter
    std::lock_guard ended(endedMu_);
    if (onEnded_) onEnded_(base::Error(why), kept);
    return;
  }
}

// Leaves the segment files and the journal in the folder. A finish already running is not
// affected, as its plan holds its own lists.
base::Error Service::Stop() {
  std::lock_guard lock(mu_);
  if (clickTracker_) {
    clickTracker_->Stop();  // the log of an abandoned recording is dropped
    clickTracker_.reset();
  }
  if (inputTracker_) {
    inputTracker_->Stop();
    inputTracker_.reset();
  }
  stopAllProcessesLocked();
  wayland_.reset();
  active_ = false;
  paused_ = false;
  watchCv_.notify_all();
  return {};
}

// After 12 seconds recorded, a long pause and 3 seconds since resuming, this gives 15. After
// StopAndFinalize it keeps giving the last recording's length until the next one starts.
double Service::ElapsedSeconds() {
  std::lock_guard lock(mu_);
  if (active_ && !paused_) return seconds(accumulatedDur_ + (now() - segStartedAt_));
  return seconds(accumulatedDur_);
}

// Stays true during a pause; IsPaused tells the two apart.
bool Service::IsRecording() {
  std::lock_guard lock(mu_);
  return active_;
}

bool Service::IsPaused() {
  std::lock_guard lock(mu_);
  return active_ && paused_;
}

}  // namespace korvel::recorder
