/*
 * Finishes recordings whose session journal is still in their folder, by two routes that both end
 * in recorder::FinishInterrupted. One is a single pass over the projects folder; the other is a
 * task that looks at the folders handed to add() about once a second until their disk has room.
 * That task shares dirs_ and stopping_ with add() and the destructor, under mu_.
 */
#include "app/recovery.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "app/texts.h"
#include "base/files.h"
#include "project/files.h"
#include "recorder/finish.h"
#include "recorder/service.h"
#include "recorder/session_journal.h"

namespace korvel::app {

std::string RecoveryMessage(const std::string& folderName, double seconds) {
  return fmt::format(kRecoveredFmt, folderName, seconds);
}

std::vector<std::string> RecoverInterruptedRecordings(const base::Context& ctx, const std::string& projectsDir) {
  std::vector<std::string> messages;
  const auto now = static_cast<int64_t>(std::time(nullptr));
  for (const auto& name : base::ListDir(projectsDir)) {
    const std::string dir = base::JoinPath(projectsDir, name);
    if (!base::IsRegularFile(base::JoinPath(dir, project::kSessionJournalFile))) continue;
    auto journal = recorder::LoadSessionJournal(dir);
    // A journal that cannot be loaded does not stop the attempt: only one that loads and is not
    // abandoned is skipped.
    if (journal.ok() && !recorder::IsAbandoned(journal.value(), now)) continue;
    auto kept = recorder::FinishInterrupted(ctx, dir);
    if (kept.ok()) messages.push_back(RecoveryMessage(name, kept->duration_sec));
  }
  return messages;
}

PendingRecordings::PendingRecordings(FinishedFunc finished) : finished_(std::move(finished)) {}

PendingRecordings::~PendingRecordings() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (task_.joinable()) task_.join();
}

void PendingRecordings::add(const base::Context& ctx, const std::string& projectDir) {
  std::lock_guard lock(mu_);
  dirs_.insert(projectDir);
  // Started by the first folder and kept until the destructor, even when dirs_ runs empty, so
  // joinable() means it is running.
  if (!task_.joinable()) task_ = std::thread([this, ctx] { run(ctx); });
}

namespace {

// What joining a folder's segments writes: about their own size.
int64_t segmentBytes(const std::string& dir) {
  int64_t bytes = 0;
  for (const auto& name : base::ListDir(dir)) {
    // A negative size counts as 0, so it cannot lower the sum.
    if (name.find("_seg_") != std::string::npos)
      bytes += std::max<int64_t>(0, base::FileSize(base::JoinPath(dir, name)));
  }
  return bytes;
}

}  // namespace

void PendingRecordings::run(base::Context ctx) {
  std::unique_lock lock(mu_);
  while (!stopping_) {
    cv_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; });
    if (stopping_) return;
    // A copy, so that add() and the destructor are not held up by a join, and finished_ is called
    // without mu_.
    const std::set<std::string> dirs = dirs_;
    lock.unlock();
    for (const auto& dir : dirs) {
      // Its journal gone: finished elsewhere (by the next start of another studio).
      bool done = !base::IsRegularFile(base::JoinPath(dir, project::kSessionJournalFile));
      const int64_t free = recorder::FreeDiskBytes(dir);
      // A negative answer for the free space does not hold the join back.
      if (!done && (free < 0 || free >= segmentBytes(dir) + recorder::kDefaultMinFreeBytes)) {
        auto kept = recorder::FinishInterrupted(ctx, dir);
        if (kept.ok() && finished_) finished_(RecoveryMessage(base::BaseName(dir), kept->duration_sec));
        done = true;  // a join that fails with room to spare waits for the next start
      }
      if (done) {
        std::lock_guard again(mu_);
        dirs_.erase(dir);
      }
    }
    lock.lock();
  }
}

}  // namespace korvel::app
