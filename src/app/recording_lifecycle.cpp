// What outlives one recording: the recordings a dead studio left, finished at
// start; those that ended on a full disk, finished once there is room; and a
// recording that ends without a stop, told to the page.
#include <fmt/printf.h>

#include <cmath>
#include <ctime>

#include "app/recording_service.h"
#include "app/texts.h"
#include "base/files.h"
#include "config/folders.h"
#include "project/files.h"
#include "recorder/service.h"
#include "recorder/session_journal.h"

namespace korvel::app {

RecordingService::~RecordingService() {
  stopControlsTicker();
  stopListening();  // the recorder may outlive the studio
  if (recovery_.joinable()) recovery_.join();  // it may hand recordings to pending_
  endPending();
}

void RecordingService::Startup(const base::Context& ctx) {
  recorder_->setOnSessionEnded([this](const base::Error& why, const base::Result<recorder::RecordingResult>& kept) {
    recordingEnded(why, kept);
  });
  recorder_->setOnSourceLost([this](const std::string& message) {
    base::Json payload = base::Json::object();
    payload["message"] = message;
    host_.emitEvent(kEventRecordingSourceLost, payload);
  });
  recorder_->setOnLowSpace([this](double minutes, const std::string& message) {
    base::Json payload = base::Json::object();
    payload["minutes_left"] = std::round(minutes * 10) / 10;
    payload["message"] = message;
    host_.emitEvent(kEventRecordingLowSpace, payload);
  });
  {
    std::lock_guard<std::mutex> lock(pendingMu_);
    if (!pending_) pending_ = std::make_unique<PendingRecordings>([this](const std::string& m) { noteRecovered(m); });
  }
  // Finishing a killed recording (joins and a proxy) must not hold the window.
  if (!recovery_.joinable()) recovery_ = std::thread([this, ctx] { recoverRecordings(ctx); });
}

void RecordingService::Shutdown() {
  if (recovery_.joinable()) recovery_.join();  // a recovery still running is let finish
  stopControlsTicker();
  stopListening();  // the page is going: nothing left to tell
  endPending();  // what still waits for room is finished at the next start
  base::IgnoreError(recorder_->Stop(), "a recording in progress is finished at the next start");
}

void RecordingService::stopListening() {
  recorder_->setOnSessionEnded(nullptr);
  recorder_->setOnLowSpace(nullptr);
  recorder_->setOnSourceLost(nullptr);
}

void RecordingService::recoverRecordings(const base::Context& ctx) {
  auto projects = config::ProjectsDir();
  if (!projects.ok()) return;
  for (const auto& message : RecoverInterruptedRecordings(ctx, projects.value())) noteRecovered(message);
  // Those the disk has no room for yet are finished once it has.
  for (const auto& name : base::ListDir(projects.value())) {
    waitForRoom(base::JoinPath(projects.value(), name), false);
  }
}

void RecordingService::noteRecovered(const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    recoveryNotice_ = recoveryNotice_.empty() ? message : recoveryNotice_ + " · " + message;
  }
  base::Json payload = base::Json::object();
  payload["message"] = message;
  host_.emitEvent(kEventRecordingRecovered, payload);
}

std::string RecordingService::takeRecoveryNotice() {
  std::lock_guard<std::mutex> lock(mu_);
  std::string notice = std::move(recoveryNotice_);
  recoveryNotice_.clear();
  return notice;
}

void RecordingService::waitForRoom(const std::string& projectDir, bool ended) {
  if (projectDir.empty()) return;
  if (!base::IsRegularFile(base::JoinPath(projectDir, project::kSessionJournalFile))) return;
  if (!ended && !recorder::IsInterrupted(projectDir, static_cast<int64_t>(std::time(nullptr)))) return;
  std::lock_guard<std::mutex> lock(pendingMu_);
  if (pending_) pending_->add(host_.baseContext(), projectDir);
}

void RecordingService::endPending() {
  std::unique_ptr<PendingRecordings> gone;
  {
    std::lock_guard<std::mutex> lock(pendingMu_);
    gone = std::move(pending_);
  }
}

void RecordingService::recordingEnded(const base::Error& why, const base::Result<recorder::RecordingResult>& kept) {
  host_.clearHotkeys();
  returnFromRecording();
  base::Json payload = base::Json::object();
  const bool waits = !kept.ok() && base::IsRegularFile(base::JoinPath(kept->project_dir, project::kSessionJournalFile));
  // Kept but not joined (a full disk): the cause says so, and it is finished once there is room.
  payload["error"] = kept.ok() ? why.text() : why.text() + (waits ? "; " + kept.error().text() : kNothingLeftToPlay);
  if (waits) waitForRoom(kept->project_dir, true);
  payload["result"] = kept.ok() ? kept->toJson() : base::Json(nullptr);
  host_.emitEvent(kEventRecordingEnded, payload);
}

std::string RecordingService::finishForLostDisplay(const std::string& screen) {
  // The capture ended with the display; the watch task may be finishing it already.
  if (recorder_->IsRecording())
    base::IgnoreError(recorder_->StopAndFinalize(host_.baseContext()),
                      "the display is gone: the capture survives as a folder recovery finishes");
  recorder_->WaitForFinishes();
  std::string dir;
  {
    std::lock_guard<std::mutex> lock(mu_);
    dir = recordingDir_;
  }
  const bool kept = !dir.empty() && base::PathExists(base::JoinPath(dir, project::kRawCaptureFile));
  return kept ? fmt::sprintf(kDisplayLostKeptFmt, screen, dir) : fmt::sprintf(kDisplayLostFmt, screen);
}

}  // namespace korvel::app
