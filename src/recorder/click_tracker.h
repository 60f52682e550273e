// recorder/click_tracker.h: logs where the user clicks while a recording runs.
// The desktop reports every button press with the pointer's position (so a
// click of a few milliseconds counts like a long one); where it cannot, a
// polling task reads the buttons every 33 ms. Each press inside the captured
// area becomes an event on the recording clock (pauses excluded). The clock
// and the desktop are injected, so the rules are tested exactly.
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
#include "project/click_log.h"
#include "recorder/recording_clock.h"
#include "recorder/windows.h"

namespace korvel::recorder {

class ClickTracker {
 public:
  using NowFunc = std::function<base::Clock::time_point()>;
  struct Config {
    NowFunc now;  // steady clock when empty
    bool poll = true;  // false: neither presses nor polling are listened to; the owner calls tick() (tests)
    std::chrono::milliseconds interval{33};
  };

  ClickTracker(platform::Desktop& desktop, int offsetX, int offsetY, int width, int height, Config cfg);
  ~ClickTracker();  // stops listening
  ClickTracker(const ClickTracker&) = delete;
  ClickTracker& operator=(const ClickTracker&) = delete;

  void Start();
  void Pause();
  void Resume();
  // Ends tracking (joining the press loop or the polling task) and answers the
  // log, frame rate 30.
  project::EventLog Stop();
  // The clicks logged so far, while tracking goes on (kept in the session
  // journal, so a recording finished after a crash keeps its clicks).
  std::vector<project::InputEvent> Snapshot();

  // One poll: a new left press, else a new right press, is recorded.
  void tick();

  int offsetX() const { return offsetX_; }
  int offsetY() const { return offsetY_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void loop();
  void recordClick(const std::string& button);  // at the cursor's position now
  void onPress(const platform::MousePress& press);
  void recordClickAtLocked(const std::string& button, int screenX, int screenY);
  base::Clock::time_point now() const;

  platform::Desktop& desktop_;
  Config cfg_;

  std::mutex mu_;
  std::condition_variable stopCv_;
  bool stopRequested_ = false;  // the stop signal
  std::thread task_;  // the polling task, joined when done
  std::function<void()> stopPresses_;  // ends the desktop's press loop; empty when polling
  RecordingClock clock_;
  int offsetX_ = 0, offsetY_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<project::InputEvent> events_;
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
