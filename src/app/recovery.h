// app/recovery.h: finishing, at start, the recordings a previous run of the
// studio could not finish (it was killed, or the machine went down). Each
// such project folder still holds its session journal; its playable
// segments are joined and it becomes an ordinary project.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/context.h"

namespace korvel::app {

// "Se recuperó una grabación interrumpida: 20250114-093000 (12.3 s)".
std::string RecoveryMessage(const std::string& folderName, double seconds);

// Finishes every abandoned recording in `projectsDir`; answers one message
// per recording that was kept. Folders whose recording is still running (in
// another studio) are left alone.
std::vector<std::string> RecoverInterruptedRecordings(const base::Context& ctx, const std::string& projectsDir);

// Recordings that ended on a disk too full to join them: each is finished
// as soon as its disk has room for the join (its segments' size and the
// reserve a recording keeps), checked once a second, on a task of its own.
class PendingRecordings {
 public:
  // Told, with RecoveryMessage's text, of each recording finished.
  using FinishedFunc = std::function<void(const std::string& message)>;
  explicit PendingRecordings(FinishedFunc finished);
  ~PendingRecordings();  // stops waiting; a join under way is let finish
  PendingRecordings(const PendingRecordings&) = delete;
  PendingRecordings& operator=(const PendingRecordings&) = delete;

  void add(const base::Context& ctx, const std::string& projectDir);

 private:
  void run(base::Context ctx);
  FinishedFunc finished_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::set<std::string> dirs_;
  bool stopping_ = false;
  std::thread task_;
};

}  // namespace korvel::app
