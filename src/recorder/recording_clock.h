// recorder/recording_clock.h: the recording's own clock, which stands still
// while the recording is paused. The trackers stamp what they log with it.
#pragma once

#include <chrono>

#include "base/context.h"

namespace korvel::recorder {

class RecordingClock {
 public:
  using time_point = base::Clock::time_point;

  void start(time_point now) {
    stretchStartedAt_ = now;
    accumulated_ = {};
    paused_ = false;
  }
  void pause(time_point now) {
    if (paused_) return;
    accumulated_ += now - stretchStartedAt_;
    paused_ = true;
  }
  void resume(time_point now) {
    if (!paused_) return;
    stretchStartedAt_ = now;
    paused_ = false;
  }
  bool paused() const { return paused_; }
  // Seconds recorded up to `now`.
  double seconds(time_point now) const {
    auto elapsed = paused_ ? accumulated_ : now - stretchStartedAt_ + accumulated_;
    return std::chrono::duration<double>(elapsed).count();
  }

 private:
  time_point stretchStartedAt_{};
  base::Clock::duration accumulated_{};
  bool paused_ = false;
};

}  // namespace korvel::recorder
