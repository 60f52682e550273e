// recorder/click_tracker.h: logs where the user clicks while a recording runs.
// A polling task reads the mouse buttons every 33 ms; each new press inside the
// captured area becomes an event on the recording clock (pauses excluded).
// The clock and the pointer are injected, so the rules are tested exactly.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/context.h"
#include "platform/desktop.h"
#include "recorder/event_log.h"
#include "recorder/windows.h"

namespace korvel::recorder {

class ClickTracker {
 public:
  using NowFunc = std::function<base::Clock::time_point()>;
  struct Config {
    NowFunc now;        // steady clock when empty
    bool poll = true;   // false: no polling task; the owner calls tick() (tests)
    std::chrono::milliseconds interval{33};
  };

  ClickTracker(platform::Desktop& desktop, int offsetX, int offsetY, int width, int height, Config cfg);
  ~ClickTracker();  // stops the polling task
  ClickTracker(const ClickTracker&) = delete;
  ClickTracker& operator=(const ClickTracker&) = delete;

  void Start();
  void Pause();
  void Resume();
  // Ends tracking (joining the polling task) and answers the log, frame rate 30.
  EventLog Stop();

  // One poll: a new left press, else a new right press, is recorded.
  void tick();

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void loop();
  void recordClick(const std::string& button);
  base::Clock::time_point now() const;

  platform::Desktop& desktop_;
  Config cfg_;

  std::mutex mu_;
  std::condition_variable stopCv_;
  bool stopRequested_ = false;  // the stop signal
  std::thread task_;            // joined when done
  bool paused_ = false;
  base::Clock::duration accumulated_{};
  base::Clock::time_point segStartedAt_{};
  int offsetX_ = 0, offsetY_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<InputEvent> events_;
  bool running_ = false;

  // Only the polling task (or the caller of tick()) touches these.
  bool prevLeft_ = false;
  bool prevRight_ = false;
};

// A tracker for the captured window when one is in use and has a positive
// size, otherwise for the primary screen; a side of 0 or less becomes
// 1920 by 1080.
std::unique_ptr<ClickTracker> NewClickTracker(platform::Desktop& desktop, const WindowBounds& bounds, bool useWindow,
                                              ClickTracker::Config cfg = {});

}  // namespace korvel::recorder
