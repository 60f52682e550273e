/*
 * Turns mouse presses into click events placed on the recording clock and in the captured area's
 * own coordinates. Presses arrive through onPress when the desktop offers a press loop, otherwise
 * from a thread that compares button states in tick; both paths end in recordClickAtLocked, which
 * filters and stores them. One mutex guards the clock, the event list and the running flag,
 * because the polling thread shares them with whoever calls Start, Pause and Stop.
 */
#include "recorder/click_tracker.h"

#include <cmath>

#include "base/timefmt.h"

namespace korvel::recorder {
namespace {

constexpr long long kMinGapHundredths = 15;  // a second press within 0.15 s is the same click
constexpr int kDefaultWidth = 1920;
constexpr int kDefaultHeight = 1080;
constexpr int kTrackerFPS = 30;

}  // namespace

ClickTracker::ClickTracker(platform::Desktop& desktop, int offsetX, int offsetY, int width, int height, Config cfg)
    : desktop_(desktop), cfg_(std::move(cfg)), offsetX_(offsetX), offsetY_(offsetY), width_(width), height_(height) {}

ClickTracker::~ClickTracker() { Stop(); }

base::Clock::time_point ClickTracker::now() const { return cfg_.now ? cfg_.now() : base::Clock::now(); }

void ClickTracker::Start() {
  std::lock_guard lock(mu_);
  if (running_) return;
  stopRequested_ = false;
  clock_.start(now());
  events_.clear();
  prevLeft_ = prevRight_ = false;
  running_ = true;
  // With poll off the tracker still counts as running, so a tick() called from outside records
  // clicks.
  if (!cfg_.poll) return;
  stopPresses_ = desktop_.RunMousePressLoop([this](const platform::MousePress& p) { onPress(p); });
  // The new thread first needs mu_, held here until Start returns, so it sees the state fully
  // reset.
  if (!stopPresses_) task_ = std::thread([this] { loop(); });
}

void ClickTracker::Pause() {
  std::lock_guard lock(mu_);
  if (!running_) return;
  clock_.pause(now());
}

void ClickTracker::Resume() {
  std::lock_guard lock(mu_);
  if (!running_) return;
  clock_.resume(now());
}

std::vector<project::InputEvent> ClickTracker::Snapshot() {
  std::lock_guard lock(mu_);
  return events_;
}

project::EventLog ClickTracker::Stop() {
  std::thread task;
  std::function<void()> stopPresses;
  {
    std::unique_lock lock(mu_);
    // A second Stop, such as the destructor's after an explicit one, gets an empty log: the clicks
    // go to the call that ended tracking.
    if (!running_) return project::EventLog{width_, height_, kTrackerFPS, {}};
    running_ = false;
    stopRequested_ = true;
    // Moving the thread out leaves task_ empty, so a later Start can assign a new one to it.
    task = std::move(task_);
    stopPresses = std::move(stopPresses_);
    stopPresses_ = nullptr;
  }
  // Outside the lock: a tick or a press in progress needs it to finish.
  stopCv_.notify_all();
  if (task.joinable()) task.join();
  if (stopPresses) stopPresses();
  std::lock_guard lock(mu_);
  return project::EventLog{width_, height_, kTrackerFPS, events_};
}

void ClickTracker::loop() {
  auto next = base::Clock::now() + cfg_.interval;
  for (;;) {
    {
      // The lock ends with this block, before tick(), because recordClick takes the same
      // non-recursive mutex.
      std::unique_lock lock(mu_);
      if (stopCv_.wait_until(lock, next, [this] { return stopRequested_; })) return;
    }
    tick();
    next += cfg_.interval;
    // After a stall, tick again soon rather than in a burst.
    auto current = base::Clock::now();
    // With a 33 ms interval, a tick due at 100 that ends at 180 leaves next at 133, already past,
    // so it becomes 213.
    if (next < current) next = current + cfg_.interval;
  }
}

void ClickTracker::tick() {
  platform::PointerButtons b = desktop_.ButtonsDown();
  if (b.left && !prevLeft_) {
    recordClick("left");
  } else if (b.right && !prevRight_) {
    recordClick("right");
  }
  // Updated even when the press was not logged, so a button held down across Resume does not count
  // as a new click.
  prevLeft_ = b.left;
  prevRight_ = b.right;
}

void ClickTracker::recordClick(const std::string& button) {
  std::lock_guard lock(mu_);
  if (!running_ || clock_.paused()) return;
  int sx = 0, sy = 0;
  if (!desktop_.CursorPosition(sx, sy)) return;
  recordClickAtLocked(button, sx, sy);
}

void ClickTracker::onPress(const platform::MousePress& press) {
  std::lock_guard lock(mu_);
  if (!running_ || clock_.paused() || !press.located) return;
  recordClickAtLocked(press.left ? "left" : "right", press.x, press.y);
}

// The caller holds mu_. The gap runs from the last logged click, whatever its button or place:
// after one at 2.00, a press at 2.14 is dropped and one at 2.15 is kept. A dropped press does not
// restart the gap.
void ClickTracker::recordClickAtLocked(const std::string& button, int screenX, int screenY) {
  int x = screenX - offsetX_;
  int y = screenY - offsetY_;
  // The right and bottom edges themselves belong to the area.
  if (x < 0 || y < 0 || x > width_ || y > height_) return;
  double t = base::RoundHundredths(clock_.seconds(now()));
  // Compared in whole hundredths: 1.00 and 1.15 are 0.15 apart, not 0.1499...
  if (!events_.empty() && std::llround(t * 100) - std::llround(events_.back().t * 100) < kMinGapHundredths) return;
  project::InputEvent e;
  e.t = t;
  e.type = "click";
  e.x = x;
  e.y = y;
  e.button = button;
  events_.push_back(std::move(e));
}

std::unique_ptr<ClickTracker> NewClickTracker(platform::Desktop& desktop, const WindowBounds& bounds, bool useWindow,
                                              ClickTracker::Config cfg) {
  auto screen = desktop.PrimaryScreenSize();
  int w = screen.width, h = screen.height, ox = 0, oy = 0;
  if (useWindow && bounds.W > 0 && bounds.H > 0) {
    w = bounds.W;
    h = bounds.H;
    ox = bounds.X;
    oy = bounds.Y;
  }
  // Each side falls back by itself: a screen reported as 0 by 900 becomes 1920 by 900.
  if (w <= 0) w = kDefaultWidth;
  if (h <= 0) h = kDefaultHeight;
  return std::make_unique<ClickTracker>(desktop, ox, oy, w, h, std::move(cfg));
}

}  // namespace korvel::recorder
