// app/job_slot.h: one cancellable job at a time. A job holds the slot from
// its start until its handle goes away; the job's context ends with the
// handle. A job that ends frees the slot only while it still holds it, so a
// job replaced by a newer one never frees (or cancels) its successor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/context.h"
#include "base/result.h"

namespace korvel::app {

class JobSlot {
  struct State;

 public:
  // A running job's hold on its slot. Default-constructed: holds nothing.
  class Job {
   public:
    Job() = default;
    Job(Job&&) noexcept = default;
    Job& operator=(Job&&) noexcept;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job();

    const base::Context& ctx() const { return ctx_; }
    // True when the job was stopped through its slot (Cancel, or replaced).
    bool cancelled() const;

   private:
    friend class JobSlot;
    void release();
    std::shared_ptr<State> state_;
    uint64_t id_ = 0;
    base::Context ctx_ = base::Context::Background();
    base::CancelFunc cancel_;
    std::shared_ptr<bool> stopped_;
  };

  JobSlot();

  // Starts a job named `kind` under `parent`, unless another job holds the
  // slot (then none, and `runningKind` names the holder).
  std::optional<Job> TryStart(const base::Context& parent, const std::string& kind = "");
  // Starts a job under `parent`, cancelling the one that holds the slot.
  Job Replace(const base::Context& parent, const std::string& kind = "");
  // Makes `cancel` the running job's cancel, cancelling the one before, for a
  // job whose context is made elsewhere; it holds the slot until cancelled or
  // replaced. A null `cancel` frees the slot without cancelling anything.
  void Hold(base::CancelFunc cancel, const std::string& kind = "");
  // Cancels the running job once (a second call finds nothing to cancel);
  // false when none runs.
  bool Cancel();
  // Cancels the running job when `which` accepts its kind.
  bool CancelIf(const std::function<bool(const std::string& kind)>& which);
  // The kind of the running job; "" when none runs.
  std::string runningKind() const;

 private:
  // Makes a new job the holder; the state's lock must be held.
  Job startLocked(const base::Context& parent, const std::string& kind);
  std::shared_ptr<State> state_;
};

// One slot per project folder: one job of these kinds per project at a time.
class ProjectJobs {
 public:
  // Starts `kind` in the project `key` (a resolved folder path), or refuses
  // with a Spanish message naming the job already running there.
  base::Result<JobSlot::Job> Start(const std::string& key, const base::Context& parent, const std::string& kind);
  // Cancels every running job whose kind `which` accepts; true when one was.
  bool CancelIf(const std::function<bool(const std::string& kind)>& which);

 private:
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<JobSlot>> slots_;
};

// Jobs that may run several at once (the page's calls to the cloud: account,
// brand kit, publication, guide generation): each holds a context of its own
// until its handle goes away, and CancelAll stops every one running.
class JobGroup {
  struct State;

 public:
  class Job {
   public:
    Job(Job&& other) noexcept;
    Job& operator=(Job&&) = delete;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job();

    const base::Context& ctx() const { return job_.ctx(); }
    // True when the job was stopped by CancelAll.
    bool cancelled() const { return job_.cancelled(); }

   private:
    friend class JobGroup;
    Job(JobSlot::Job job, std::shared_ptr<State> group, uint64_t id);
    JobSlot::Job job_;
    std::shared_ptr<State> group_;
    uint64_t id_ = 0;
  };

  JobGroup();
  Job Start(const base::Context& parent);
  // Cancels every job running now; true when there was one.
  bool CancelAll();

 private:
  std::shared_ptr<State> state_;
};

// The answer of a job: when the job was stopped through its slot and failed,
// its partial value with `message` (kind Canceled) instead of the failure's
// own text; otherwise the answer unchanged.
template <typename T, typename AnyJob>
base::Result<T> EndedByUser(base::Result<T> result, const AnyJob& job, const char* message) {
  if (result.ok() || !job.cancelled()) return result;
  return base::Result<T>(std::move(result).value(), base::Error(message, base::ErrorKind::Canceled));
}

// "ya hay un <kind> en curso en este proyecto: ..." for a refused start.
std::string BusyProjectMessage(const std::string& runningKind);

}  // namespace korvel::app
