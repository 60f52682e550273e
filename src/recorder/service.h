// recorder/service.h: the recording session. One FFmpeg process per source
// (screen, webcam, microphone, system sound) records a numbered segment;
// pausing ends them all and resuming starts the next set; stopping joins the
// segments by stream copy, writes the click log and makes the analysis proxy.
// The session also keeps the recording clock (pauses excluded).
//
// While it records, a watch task notices a screen capture that ends by
// itself (disk full, display gone) and a disk that is nearly full, ends the
// session, keeps what plays as the project and reports why; it also notes
// the auxiliary sources that stop, and keeps the session journal current so
// a studio that is killed leaves a recording that can be finished later.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/context.h"
#include "base/process.h"
#include "base/result.h"
#include "platform/desktop.h"
#include "recorder/click_tracker.h"
#include "recorder/finish.h"
#include "recorder/input_tracker.h"
#include "recorder/options.h"
#include "recorder/texts.h"
#include "recorder/wayland_screen.h"
#include "recorder/windows.h"

namespace korvel::recorder {

// A recording stops, keeping everything, before the disk's last 100 MB go.
inline constexpr int64_t kDefaultMinFreeBytes = int64_t{100} * 1024 * 1024;
// The studio warns when what is left holds less than this much recording:
// at the start, and while it records.
inline constexpr double kWarnAtStartMinutes = 10;
inline constexpr double kWarnWhileRecordingMinutes = 2;

// What capture is given for the devices the user picked (a PulseAudio source
// name, a camera node); a name nothing matches is passed on as given.
struct CaptureDevices {
  std::string webcam;
  std::string mic;
  std::string system_audio;
};

struct ServiceConfig {
  platform::Desktop* desktop = nullptr;  // the system desktop when null
  std::string ffmpeg = "ffmpeg";  // run by name, resolved through PATH at each start
  ClickTracker::NowFunc now;  // the recording clock's source; steady when empty
  std::chrono::milliseconds focusSettle{250};  // lets a raised window finish drawing
  // Follows the pointer and the keys on tasks of their own while clicks are
  // logged; false leaves the input track empty (tests of other things).
  bool trackInput = true;
  // Looks the picked names up; the default asks PulseAudio and video4linux.
  std::function<CaptureDevices(const base::Context&, const Options&)> resolveDevices;
  // Says why the screen cannot be captured ("" when it can); the default
  // looks for the X server of the desktop's screen.
  std::function<base::Error(const std::string& screen)> checkScreen;
  // Free bytes on the disk of a folder (-1 unknown); statvfs by default. A
  // recording does not start, and stops, below `minFreeBytes`.
  std::function<int64_t(const std::string& dir)> freeBytes;
  int64_t minFreeBytes = kDefaultMinFreeBytes;
  // How long a new segment may take to show that its capture runs (its file
  // written) before the start goes on regardless.
  std::chrono::milliseconds startCheck{3000};
  std::chrono::milliseconds watchInterval{100};
  RestoreTokenStore restoreTokens;  // the screen cast's token in a Wayland session
};

// How a recording ended by itself: why (one Spanish line naming the cause),
// and what was kept (an error when nothing played).
using SessionEndedFunc = std::function<void(const base::Error& why, const base::Result<RecordingResult>& kept)>;
// Told that the disk holds only `minutes` more of this recording, with the
// Spanish line that says so.
using LowSpaceFunc = std::function<void(double minutes, const std::string& message)>;
// A source stopped recording while the screen goes on (a lost sound server, a
// camera unplugged): one Spanish line naming it and saying the recording goes on.
using SourceLostFunc = std::function<void(const std::string& message)>;

// How FFmpeg says the disk is full.
inline constexpr const char* kNoSpaceLeft = "No space left on device";

// Free bytes on the disk of a folder (statvfs); -1 when unknown.
int64_t FreeDiskBytes(const std::string& dir);

// What a capture of `width`×`height` at `fps` writes per second, generously
// (a busy screen at the capture's quality), sound included: the estimate
// before a recording has measured its own rate.
double EstimatedCaptureBytesPerSecond(int width, int height, int fps);
// Minutes of recording the free space holds above the reserve at that rate.
double MinutesOfRecordingLeft(int64_t freeBytes, int64_t reserveBytes, double bytesPerSecond);

// A running auxiliary capture (webcam, microphone, system sound).
struct auxProcess {
  std::shared_ptr<base::Process> cmd;  // the standard-input pipe is the process's own
  std::string source;  // "webcam", "mic", "system"
  std::string note;  // how the source is named to the user ("micrófono «Mic»")
  std::string out;  // the segment file it writes
};

class Service {
 public:
  explicit Service(ServiceConfig cfg = {});
  ~Service();  // ends every process, like Stop
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The processes are bound to `ctx`: if it ends, they are killed.
  base::Error Start(const base::Context& ctx, const std::string& projectDir, const Options& opts);
  base::Error Pause();
  base::Error Resume(const base::Context& ctx);
  base::Result<RecordingResult> StopAndFinalize(const base::Context& ctx);
  // Ends every process without producing anything (the segments stay).
  base::Error Stop();

  double ElapsedSeconds();
  bool IsRecording();
  bool IsPaused();
  // Returns once no recording is being finished (joined, its proxy made),
  // whether a stop or the watch task finishes it.
  void WaitForFinishes();

  // Called (on the watch task) when a recording ended without a stop. Setting
  // it waits for a call under way, so clearing it before the receiver goes
  // away is safe.
  void setOnSessionEnded(SessionEndedFunc f);
  // Called at the start when the disk holds less than 10 minutes of the
  // recording, and while it records each time what is left drops to a
  // lower whole minute under 2.
  void setOnLowSpace(LowSpaceFunc f);
  // Called (under the session's lock: it must not call back) once per source
  // and recording, when a webcam, microphone or system-sound capture ends or
  // cannot start while the screen is recorded.
  void setOnSourceLost(SourceLostFunc f);

 private:
  base::Error startSegmentLocked(const base::Context& ctx);
  // Waits until the new segment's screen file is written or its capture has
  // ended, noting auxiliary sources that ended meanwhile; the error when the
  // screen capture ended.
  base::Error confirmSegmentLocked();
  void noteMissingLocked(const std::string& source, const std::string& note);
  // Reads where a segment's first packet lies on the wall clock from its
  // capture's description, once it is there.
  void noteStartLocked(const std::string& segment, base::Process& capture);
  void noteStartsLocked();
  void checkAuxiliaryLocked();
  void writeJournalLocked();
  // The area the click log is measured in: the tracker's, else the primary screen.
  platform::ScreenSize clickLogSizeLocked();
  // Ends the session under the lock and answers what remains to be finished.
  FinishPlan takeSessionLocked();
  void watch(uint64_t session);
  // Warns when the free space holds less than `limitMinutes` at `rate`,
  // once per whole minute.
  void warnLowSpaceLocked(int64_t freeBytes, double bytesPerSecond, double limitMinutes);
  // This recording's own rate so far, or the estimate for its size.
  double recordingRateLocked();
  void stopAllProcessesLocked();
  void stopProcessLocked();
  base::Clock::time_point now() const;
  platform::Desktop& desktop() const;

  ServiceConfig cfg_;
  std::mutex mu_;
  std::unique_ptr<base::Process> cmd_;  // the screen capture of the current segment
  std::unique_ptr<WaylandScreen> wayland_;  // the portal's screen cast; none on X11
  std::optional<auxProcess> webcamProc_, micProc_, sysAudioProc_;
  std::unique_ptr<ClickTracker> clickTracker_;
  std::unique_ptr<InputTracker> inputTracker_;
  std::string projectDir_;
  Options opts_;
  CaptureDevices devices_;
  WindowBounds bounds_;
  bool hasBounds_ = false;
  std::vector<std::string> segments_, webcamSegs_, micSegs_, sysAudioSegs_;
  base::Clock::time_point segStartedAt_{};
  base::Clock::duration accumulatedDur_{};
  bool active_ = false;
  bool paused_ = false;
  std::vector<std::string> missing_;  // notes on sources that could not be recorded
  std::vector<std::string> missingSources_;  // which sources ("mic"...) those notes are about
  std::map<std::string, double> starts_;  // segment file name → wall clock of its first packet
  std::optional<base::Context> ctx_;  // the recording's context, for a finish by the watch task
  uint64_t session_ = 0;  // counts starts, so an old watch task knows it is done
  int finishing_ = 0;  // recordings taken from the session and not finished yet
  std::condition_variable finishedCv_;
  void finishedOne();
  std::condition_variable watchCv_;
  std::thread watch_;
  std::vector<std::thread> retired_;  // watch tasks of earlier recordings, joined at the end
  std::mutex endedMu_;  // guards onEnded_ and is held while it runs
  SessionEndedFunc onEnded_;
  LowSpaceFunc onLowSpace_;  // under endedMu_
  SourceLostFunc onSourceLost_;  // under endedMu_
  int warnedMinutes_ = 0;  // the last whole minutes warned of (under mu_)
};

// The one line that says why a capture ended: FFmpeg's last line that is not
// a generic closing remark, else the exit status.
std::string CaptureFailureLine(const std::string& output, const base::Error& exit);

// What a source's failure line means, in Spanish, for the causes FFmpeg
// reports in English (the line follows in parentheses); others as they are.
std::string SourceFailureText(const std::string& line);

// Whether the local X server of `screen` (":0", ":78.0") is there; other
// forms (a remote host) are taken on trust. The error says, in Spanish, that
// only a Wayland session is running when WAYLAND_DISPLAY is set.
base::Error CheckX11Screen(const std::string& screen);

// Starts an auxiliary capture with a pipe on its standard input; none when
// it cannot start.
std::optional<auxProcess> startAuxFFmpeg(const base::Context& ctx, const std::string& program,
                                         const std::vector<std::string>& args);
// Asks it to finish ("q"), waits up to `limit` and then kills it. Answers how
// it ended (its exit error; "signal: killed" after the limit).
base::Error stopAuxFFmpeg(std::optional<auxProcess> p, std::chrono::milliseconds limit = std::chrono::seconds(4));

// The default device lookup: PulseAudio sources through FFmpeg and the
// video4linux cameras, only for the sources asked for.
CaptureDevices ResolveLinuxDevices(const base::Context& ctx, const Options& opts, const std::string& program);

}  // namespace korvel::recorder
