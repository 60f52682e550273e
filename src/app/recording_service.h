// app/recording_service.h: manual recording from the page (start, pause,
// resume, stop, with F9/F10 telling the page), what may be recorded (windows,
// devices, the desktop session's limits), and the window's moves around a
// recording (the floating bar, leaving the recorded area with the controls in
// the desktop's status area, coming back in front when it ends).
//
// It also owns what outlives one recording: at start it finishes the
// recordings a dead studio left (recovery.h) and tells the page once; a
// recording that ended on a full disk is finished once there is room; a
// recording that ends without a stop (its capture died, the display went)
// is told to the page as an event.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/feature_service.h"
#include "app/recovery.h"
#include "app/service_host.h"
#include "base/result.h"
#include "recorder/options.h"
#include "recorder/session_type.h"

namespace korvel::recorder {
class Service;
struct MediaDevices;
}  // namespace korvel::recorder

namespace korvel::app {

class RecordingService : public FeatureService {
 public:
  RecordingService(ServiceHost& host, std::shared_ptr<recorder::Service> recorder);
  ~RecordingService() override;

  void AddMethods(platform::MethodTable& table) override;
  // Listens to the recorder and finishes, on a task of its own, the
  // recordings a studio that died left behind.
  void Startup(const base::Context& ctx) override;
  // A recording in progress stops (it is finished at the next start), as
  // does whatever waits for room; a recovery under way is let finish.
  void Shutdown() override;

  base::Result<std::string> StartRecording(const recorder::Options& opts);
  base::Error PauseRecording();
  base::Error ResumeRecording();
  base::Result<recorder::RecordingResult> StopRecording();

  base::Result<std::vector<std::string>> ListOpenWindows();
  recorder::MediaDevices ListMediaDevices();
  // What recording allows in this desktop session (Wayland: no window list,
  // no global F9/F10, no click log), for the page to say before it starts.
  recorder::CaptureLimits GetCaptureLimits();

  // Window manoeuvres (nothing happens before the shell has started).
  void MinimizeApp();
  void RestoreApp();
  void EnterFloatingBar();
  void ExitFloatingBar();
  // Before a recording starts: the window leaves the screen, and the
  // controls go to the desktop's status area where it has one (F9 and F10
  // work either way), so no frame holds the studio.
  void LeaveRecordedArea();

  // For the application's status.
  bool isRecording() const;
  // The message of the recordings finished at start that the page has not
  // been given yet; said once (the next call answers "").
  std::string takeRecoveryNotice();
  // The display `screen` went away: the recording in progress is finished
  // (joined, listed) and the line to end with answered.
  std::string finishForLostDisplay(const std::string& screen);

 private:
  void recoverRecordings(const base::Context& ctx);
  void noteRecovered(const std::string& message);
  void endPending();  // stops waiting (outside the lock: its task may be telling the page)
  // A recording whose finish failed but left its segments waits for room.
  // `ended`: this studio ended it; otherwise only an interrupted one waits.
  void waitForRoom(const std::string& projectDir, bool ended);
  void recordingEnded(const base::Error& why, const base::Result<recorder::RecordingResult>& kept);
  void stopListening();
  // After a recording: the status-area controls go, and the window comes
  // back in front of the program that was recorded.
  void returnFromRecording();
  // `wait`: until the ticker has ended (it always stops at its next tick).
  void stopControlsTicker(bool wait = true);

  ServiceHost& host_;
  std::shared_ptr<recorder::Service> recorder_;

  std::mutex mu_;  // guards the two fields below
  std::string recoveryNotice_;
  std::string recordingDir_;  // the folder of the last recording started

  // Recordings finished at start: the task doing it.
  std::thread recovery_;
  // Recordings that ended on a full disk, finished once there is room.
  std::unique_ptr<PendingRecordings> pending_;  // under pendingMu_
  std::mutex pendingMu_;

  // Keeps the status-area controls' time current while they show.
  std::mutex controls_mu_;
  std::condition_variable controls_cv_;
  bool controlsShown_ = false;
  std::thread controlsTicker_;
};

}  // namespace korvel::app
