#include "recorder/input_tracker.h"

#include <fmt/printf.h>

#include <algorithm>

#include "base/files.h"
#include "base/timefmt.h"
#include "project/files.h"
#include "recorder/key_names.h"

namespace korvel::recorder {

InputTracker::InputTracker(platform::Desktop& desktop, int offsetX, int offsetY, int width, int height, Config cfg)
    : desktop_(desktop), cfg_(std::move(cfg)), offsetX_(offsetX), offsetY_(offsetY), width_(width), height_(height) {
  if (cfg_.fps <= 0) cfg_.fps = 30;
}

InputTracker::~InputTracker() { Stop(); }

base::Clock::time_point InputTracker::now() const { return cfg_.now ? cfg_.now() : base::Clock::now(); }

void InputTracker::Start() {
  std::lock_guard lock(mu_);
  if (running_) return;
  clock_.start(now());
  log_ = {};
  log_.track.width = width_;
  log_.track.height = height_;
  log_.track.fps = cfg_.fps;
  lastSerial_ = 0;
  lastPicture_ = 0;
  stopRequested_ = false;
  running_ = true;
  if (!cfg_.run) return;
  stopKeys_ = desktop_.RunKeyStrokeLoop([this](const platform::KeyStroke& k) { onKey(k); });
  task_ = std::thread([this] { loop(); });
}

void InputTracker::Pause() {
  std::lock_guard lock(mu_);
  if (running_) clock_.pause(now());
}

void InputTracker::Resume() {
  std::lock_guard lock(mu_);
  if (running_) clock_.resume(now());
}

InputTracker::Log InputTracker::Stop() {
  std::thread task;
  std::function<void()> stopKeys;
  {
    std::lock_guard lock(mu_);
    if (!running_) return {};
    running_ = false;
    stopRequested_ = true;
    task = std::move(task_);
    stopKeys = std::move(stopKeys_);
    stopKeys_ = nullptr;
  }
  // Outside the lock: a tick or a key in progress needs it to finish.
  stopCv_.notify_all();
  if (task.joinable()) task.join();
  if (stopKeys) stopKeys();
  std::lock_guard lock(mu_);
  return std::move(log_);
}

void InputTracker::loop() {
  const auto interval =
      std::chrono::duration_cast<base::Clock::duration>(std::chrono::duration<double>(1.0 / cfg_.fps));
  auto next = base::Clock::now();
  for (;;) {
    tick();
    next += interval;
    auto current = base::Clock::now();
    if (next < current) next = current + interval;  // after a stall, go on from now rather than in a burst
    std::unique_lock lock(mu_);
    if (stopCv_.wait_until(lock, next, [this] { return stopRequested_; })) return;
  }
}

int InputTracker::pictureIndexLocked(const platform::CursorImage& image) {
  if (image.serial == lastSerial_ && !log_.pictures.empty()) return lastPicture_;
  // The same picture made again (an I-beam after an arrow after an I-beam) is one file.
  auto same = [&image](const platform::CursorImage& p) {
    return p.width == image.width && p.height == image.height && p.hot_x == image.hot_x && p.hot_y == image.hot_y &&
           p.argb == image.argb;
  };
  auto it = std::find_if(log_.pictures.begin(), log_.pictures.end(), same);
  int index = static_cast<int>(it - log_.pictures.begin());
  if (it == log_.pictures.end()) log_.pictures.push_back(image);
  lastSerial_ = image.serial;
  lastPicture_ = index;
  return index;
}

void InputTracker::tick() {
  int sx = 0, sy = 0;
  const bool located = desktop_.CursorPosition(sx, sy);
  const auto picture = desktop_.CurrentCursor();  // read outside our lock: it asks the window system
  std::lock_guard lock(mu_);
  if (!running_ || clock_.paused() || !located) return;
  project::PointerSample s;
  s.t = base::RoundHundredths(clock_.seconds(now()));
  s.x = std::clamp(sx - offsetX_, 0, width_);
  s.y = std::clamp(sy - offsetY_, 0, height_);
  s.cursor = picture && picture->width > 0 && picture->height > 0 ? pictureIndexLocked(*picture) : lastPicture_;
  auto& samples = log_.track.pointer;
  if (!samples.empty()) {
    const auto& last = samples.back();
    if (last.x == s.x && last.y == s.y && last.cursor == s.cursor) return;  // still: the last sample holds
    if (last.t == s.t) samples.pop_back();  // two looks within a hundredth: the later one counts
  }
  samples.push_back(s);
}

void InputTracker::onKey(const platform::KeyStroke& key) {
  const std::string keys = KeyCombo(key, cfg_.allKeys);
  if (keys.empty()) return;
  std::lock_guard lock(mu_);
  if (!running_ || clock_.paused()) return;
  log_.track.keys.push_back({base::RoundHundredths(clock_.seconds(now())), keys});
}

base::Error SaveInputLog(const std::string& projectDir, InputTracker::Log log, bool cursorInPicture) {
  log.track.cursor_in_picture = cursorInPicture;
  log.track.cursors.clear();
  for (size_t i = 0; i < log.pictures.size(); ++i) {
    const auto& p = log.pictures[i];
    const std::string name = fmt::sprintf(project::kCursorFileFormat, static_cast<int>(i + 1));
    if (auto err = project::SaveCursorImage(base::JoinPath(projectDir, name), p.width, p.height, p.argb)) return err;
    log.track.cursors.push_back({name, p.width, p.height, p.hot_x, p.hot_y});
  }
  return project::SaveInputTrack(base::JoinPath(projectDir, project::kInputTrackFile), log.track);
}

}  // namespace korvel::recorder
