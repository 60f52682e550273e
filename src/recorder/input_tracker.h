// recorder/input_tracker.h: logs the pointer's path, its pictures and the
// keyboard shortcuts while a recording runs, for the render to draw a cursor
// and keycaps of its own (project/input_track.h). The pointer is read at the
// recording's frame rate on a task of its own; keys come from the desktop's
// key loop. Plain typing is never kept unless the owner asks for every key;
// on X11 nothing tells a password field from another one, which is why
// typing stays off by default. The clock and the desktop are injected, so the
// rules are tested exactly.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "platform/desktop.h"
#include "project/input_track.h"
#include "recorder/recording_clock.h"

namespace korvel::recorder {

class InputTracker {
 public:
  struct Config {
    std::function<base::Clock::time_point()> now;  // steady clock when empty
    bool run = true;  // false: no task and no key loop; the owner calls tick() and onKey() (tests)
    int fps = 30;
    bool allKeys = false;  // every key press, not only shortcuts
  };
  // What Stop answers: the track, and the pointer's pictures by index.
  struct Log {
    project::InputTrack track;
    std::vector<platform::CursorImage> pictures;
  };

  InputTracker(platform::Desktop& desktop, int offsetX, int offsetY, int width, int height, Config cfg);
  ~InputTracker();  // stops
  InputTracker(const InputTracker&) = delete;
  InputTracker& operator=(const InputTracker&) = delete;

  void Start();
  void Pause();
  void Resume();
  // Ends tracking (joining the task and the key loop) and answers the log.
  Log Stop();

  // One look at the pointer: a sample when it moved or changed its picture.
  void tick();
  void onKey(const platform::KeyStroke& key);

 private:
  void loop();
  base::Clock::time_point now() const;
  int pictureIndexLocked(const platform::CursorImage& image);

  platform::Desktop& desktop_;
  Config cfg_;
  int offsetX_, offsetY_, width_, height_;

  std::mutex mu_;
  std::condition_variable stopCv_;
  bool running_ = false;
  bool stopRequested_ = false;
  std::thread task_;
  std::function<void()> stopKeys_;
  RecordingClock clock_;
  Log log_;
  uint64_t lastSerial_ = 0;
  int lastPicture_ = 0;
};

// Writes the log into the project folder: "input_track.json" and one image
// per picture of the pointer ("cursor_01.pam", ...). `cursorInPicture` says
// whether the recording was captured with the pointer drawn in.
base::Error SaveInputLog(const std::string& projectDir, InputTracker::Log log, bool cursorInPicture);

}  // namespace korvel::recorder
