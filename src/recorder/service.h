// recorder/service.h: the recording session. One FFmpeg process per source
// (screen, webcam, microphone, system sound) records a numbered segment;
// pausing ends them all and resuming starts the next set; stopping joins the
// segments by stream copy, writes the click log and makes the analysis proxy.
// The session also keeps the recording clock (pauses excluded).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/process.h"
#include "base/result.h"
#include "platform/desktop.h"
#include "recorder/click_tracker.h"
#include "recorder/options.h"
#include "recorder/wayland_screen.h"
#include "recorder/windows.h"

namespace korvel::recorder {

inline constexpr const char* kErrAlreadyRecording = "ya hay una grabación en curso";
inline constexpr const char* kErrNotRecording = "no hay ninguna grabación activa";

// What capture is given for the devices the user picked (a PulseAudio source
// name, a camera node); a name nothing matches is passed on as given.
struct CaptureDevices {
  std::string webcam;
  std::string mic;
  std::string system_audio;
};

struct ServiceConfig {
  platform::Desktop* desktop = nullptr;  // the system desktop when null
  std::string ffmpeg = "ffmpeg";         // run by name, resolved through PATH at each start
  ClickTracker::NowFunc now;             // the recording clock's source; steady when empty
  std::chrono::milliseconds focusSettle{250};  // lets a raised window finish drawing
  // Looks the picked names up; the default asks PulseAudio and video4linux.
  std::function<CaptureDevices(const base::Context&, const Options&)> resolveDevices;
  RestoreTokenStore restoreTokens;  // the screen cast's token in a Wayland session
};

// A running auxiliary capture (webcam, microphone, system sound).
struct auxProcess {
  std::shared_ptr<base::Process> cmd;  // the standard-input pipe is the process's own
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

 private:
  base::Error startSegmentLocked(const base::Context& ctx);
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
};

// Starts an auxiliary capture with a pipe on its standard input; none when
// it cannot start.
std::optional<auxProcess> startAuxFFmpeg(const base::Context& ctx, const std::string& program,
                                         const std::vector<std::string>& args);
// Asks it to finish ("q"), waits up to `limit` and then kills it.
void stopAuxFFmpeg(std::optional<auxProcess> p, std::chrono::milliseconds limit = std::chrono::seconds(4));

// The default device lookup: PulseAudio sources through FFmpeg and the
// video4linux cameras, only for the sources asked for.
CaptureDevices resolveLinuxDevices(const base::Context& ctx, const Options& opts, const std::string& program);

}  // namespace korvel::recorder
