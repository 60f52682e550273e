/*
 * Keeps track of which job holds a slot and stops it on request. The slot and its job handles
 * share one State, where the holder's id tells whether a handle still owns the slot when it lets
 * go. Stopping follows one order: under the lock the holder's mark is set and its cancel function
 * taken out, then the function is called with the lock released. ProjectJobs keeps one such slot
 * per key and refuses a second job, while JobGroup gives each job a slot of its own so that
 * several run together.
 */
#include "app/job_slot.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "app/texts.h"

namespace korvel::app {

// Held by shared pointer from the slot and from its handles, so a handle that outlives the slot
// can still lock it. Ids are incremented before use and so start at 1, which leaves 0 free to mean
// idle.
struct JobSlot::State {
  std::mutex mu;
  uint64_t nextId = 0;
  uint64_t holder = 0;  // 0: idle
  base::CancelFunc cancel;
  std::shared_ptr<bool> stopped;  // the holder's "stopped through the slot" mark
  std::string kind;
  bool detached = false;  // held by Hold: no handle will free it
};

JobSlot::JobSlot() : state_(std::make_shared<State>()) {}

JobSlot::Job& JobSlot::Job::operator=(Job&& other) noexcept {
  if (this != &other) {
    // The job held until now is ended first; otherwise its slot would stay taken with no handle
    // left to free it.
    release();
    state_ = std::move(other.state_);
    id_ = other.id_;
    ctx_ = std::move(other.ctx_);
    cancel_ = std::move(other.cancel_);
    stopped_ = std::move(other.stopped_);
    other.id_ = 0;
  }
  return *this;
}

JobSlot::Job::~Job() { release(); }

bool JobSlot::Job::cancelled() const {
  if (!state_) return false;
  // The mark is written under this same lock. The handle keeps its own pointer to it, so the
  // answer stays right after a newer job has taken over the slot.
  std::lock_guard<std::mutex> lock(state_->mu);
  return stopped_ && *stopped_;
}

void JobSlot::Job::release() {
  // A handle moved from by the constructor keeps its id but has a null state_; a released one
  // keeps state_ but has id 0. Both must do nothing here.
  if (!state_ || id_ == 0) return;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    // If job 1 was replaced by job 2, the holder is 2 when the handle of job 1 goes away, and the
    // fields of job 2 are left alone.
    if (state_->holder == id_) {
      state_->holder = 0;
      state_->detached = false;
      state_->cancel = nullptr;
      state_->stopped = nullptr;
      state_->kind.clear();
    }
  }
  if (cancel_) cancel_();  // the job is over: its context goes with it
  id_ = 0;
}

JobSlot::Job JobSlot::startLocked(const base::Context& parent, const std::string& kind) {
  auto [ctx, cancel] = base::Context::WithCancel(parent);
  Job job;
  job.id_ = ++state_->nextId;
  job.stopped_ = std::make_shared<bool>(false);
  job.state_ = state_;
  job.ctx_ = ctx;
  job.cancel_ = cancel;
  state_->holder = job.id_;
  state_->cancel = cancel;
  state_->stopped = job.stopped_;
  state_->kind = kind;
  state_->detached = false;
  return job;
}

std::optional<JobSlot::Job> JobSlot::TryStart(const base::Context& parent, const std::string& kind) {
  std::lock_guard<std::mutex> lock(state_->mu);
  if (state_->holder != 0) return std::nullopt;
  return startLocked(parent, kind);
}

JobSlot::Job JobSlot::Replace(const base::Context& parent, const std::string& kind) {
  base::CancelFunc previous;
  Job job;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    // Marked before the cancel is called, so a job that fails because of it already finds
    // cancelled() true.
    if (state_->stopped) *state_->stopped = true;
    previous = std::move(state_->cancel);
    // `job` is still an empty handle, so the release() inside this assignment returns before it
    // would lock the mutex already held here.
    job = startLocked(parent, kind);
  }
  if (previous) previous();  // outside the lock: it may kill children
  return job;
}

void JobSlot::Hold(base::CancelFunc cancel, const std::string& kind) {
  base::CancelFunc previous;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    if (state_->stopped) *state_->stopped = true;
    previous = std::move(state_->cancel);
    state_->cancel = std::move(cancel);
    // No handle exists for a job held this way, so there is no one to read a mark.
    state_->stopped = nullptr;
    state_->holder = state_->cancel ? ++state_->nextId : 0;
    state_->kind = state_->cancel ? kind : std::string();
    state_->detached = static_cast<bool>(state_->cancel);
  }
  if (previous) previous();
}

bool JobSlot::Cancel() {
  return CancelIf([](const std::string&) { return true; });
}

bool JobSlot::CancelIf(const std::function<bool(const std::string& kind)>& which) {
  base::CancelFunc cancel;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    // `which` runs under the lock and must not call back into this slot. An empty cancel with a
    // holder means the job was already told to stop and is still winding down.
    if (state_->holder == 0 || !state_->cancel || !which(state_->kind)) return false;
    if (state_->stopped) *state_->stopped = true;
    cancel = std::move(state_->cancel);
    state_->cancel = nullptr;
    // Only a detached job frees the slot at once. One with a handle keeps it until the handle goes
    // away, so TryStart still refuses while the job is winding down.
    if (state_->detached) {
      state_->holder = 0;
      state_->detached = false;
      state_->kind.clear();
    }
  }
  // Called outside the lock: on-cancel callbacks kill children and may take time.
  if (cancel) cancel();
  return true;
}

std::string JobSlot::runningKind() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->holder == 0 ? std::string() : state_->kind;
}

std::string BusyProjectMessage(const std::string& runningKind) { return fmt::format(kBusyProjectFmt, runningKind); }

base::Result<JobSlot::Job> ProjectJobs::Start(const std::string& key, const base::Context& parent,
                                              const std::string& kind) {
  std::shared_ptr<JobSlot> slot;
  {
    // This lock covers only the map. A slot stays there once made, so later jobs with the same key
    // meet at the same slot.
    std::lock_guard<std::mutex> lock(mu_);
    auto& held = slots_[key];
    if (!held) held = std::make_shared<JobSlot>();
    slot = held;
  }
  auto job = slot->TryStart(parent, kind);
  if (!job) return base::Error(BusyProjectMessage(slot->runningKind()));
  return std::move(*job);
}

bool ProjectJobs::CancelIf(const std::function<bool(const std::string& kind)>& which) {
  std::vector<std::shared_ptr<JobSlot>> slots;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& [key, slot] : slots_) slots.push_back(slot);
  }
  bool any = false;
  // The call stands before `|| any`: the other way round, the first slot cancelled would
  // short-circuit the rest.
  for (const auto& slot : slots) any = slot->CancelIf(which) || any;
  return any;
}

struct JobGroup::State {
  std::mutex mu;
  uint64_t nextId = 0;
  std::map<uint64_t, std::shared_ptr<JobSlot>> running;
};

JobGroup::JobGroup() : state_(std::make_shared<State>()) {}

JobGroup::Job::Job(JobSlot::Job job, std::shared_ptr<State> group, uint64_t id)
    : job_(std::move(job)), group_(std::move(group)), id_(id) {}

JobGroup::Job::Job(Job&& other) noexcept
    : job_(std::move(other.job_)), group_(std::move(other.group_)), id_(std::exchange(other.id_, 0)) {}

JobGroup::Job::~Job() {
  // The id is zeroed by a move, so only the last owner removes the entry. job_ is destroyed after
  // this body, which ends the job's context once the group's lock is released.
  if (!group_ || id_ == 0) return;
  std::lock_guard<std::mutex> lock(group_->mu);
  group_->running.erase(id_);
}

JobGroup::Job JobGroup::Start(const base::Context& parent) {
  auto slot = std::make_shared<JobSlot>();
  // The slot is new and no one else has it yet, so TryStart finds it idle and the optional has a
  // value.
  JobSlot::Job job = std::move(*slot->TryStart(parent));
  std::lock_guard<std::mutex> lock(state_->mu);
  const uint64_t id = ++state_->nextId;
  state_->running.emplace(id, slot);
  return Job(std::move(job), state_, id);
}

bool JobGroup::CancelAll() {
  std::vector<std::shared_ptr<JobSlot>> slots;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    // Copied so that the cancels run without the group's lock; the shared pointers keep a slot
    // alive if its job ends meanwhile.
    for (const auto& [id, slot] : state_->running) slots.push_back(slot);
  }
  bool any = false;
  for (const auto& slot : slots) any = slot->Cancel() || any;
  return any;
}

}  // namespace korvel::app
