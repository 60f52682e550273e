// The shell the application's tests run it in: it records what the
// application asks of it, in order, keeps the window state those operations
// would leave and every event with its payload, answers file dialogs with what
// the test chose, and lets a test play the page's part when an event arrives.
// The end-to-end studio serves the real page from a subclass of it.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "platform/shell.h"
#include "support/progress.h"

namespace korvel::testing {

class FakeShell : public platform::Shell {
 public:
  using EventHook = std::function<void(const std::string& name, const base::Json& payload)>;

  base::Error Run(const platform::AppOptions&) override { return {}; }

  void EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) override {
    log("event " + name + " " + base::DumpJsonCompact(payload));
    EventHook hook;
    {
      std::lock_guard<std::mutex> lock(eventsMu);
      events.push_back({name, payload});
      hook = onEvent_;
    }
    if (hook) hook(name, payload);
  }
  // The oldest queued answer, else `chosen`.
  base::Result<std::string> OpenFileDialog(const base::Context&, const std::string& title,
                                           const platform::FileFilter& filter) override {
    log("dialog " + title + " | " + filter.display_name + " | " + filter.pattern);
    std::lock_guard<std::mutex> lock(mu);
    if (answers_.empty()) return chosen;
    std::string path = std::move(answers_.front());
    answers_.pop_front();
    return path;
  }
  void WindowMinimise(const base::Context&) override { log("minimise"); }
  void WindowUnminimise(const base::Context&) override { log("unminimise"); }
  void WindowShow(const base::Context&) override { log("show"); }
  void WindowSetSize(const base::Context&, int w, int h) override {
    width = w;
    height = h;
    centred = false;
    log("size " + std::to_string(w) + "x" + std::to_string(h));
  }
  void WindowSetMinSize(const base::Context&, int w, int h) override {
    min_width = w;
    min_height = h;
    log("min " + std::to_string(w) + "x" + std::to_string(h));
  }
  void WindowSetPosition(const base::Context&, int x, int y) override {
    centred = false;
    log("position " + std::to_string(x) + "," + std::to_string(y));
  }
  void WindowSetAlwaysOnTop(const base::Context&, bool on) override {
    on_top = on;
    log(on ? "on top" : "not on top");
  }
  void WindowCenter(const base::Context&) override {
    centred = true;
    log("centre");
  }
  void WindowStartMove(const base::Context&) override { log("move"); }
  void WindowHide(const base::Context&) override { log("hide"); }
  // The desktop's status area: there when `statusArea` is set; its controls
  // are kept so that a test can press them.
  bool HasStatusArea(const base::Context&) override { return statusArea; }
  void ShowRecordingControls(const base::Context&, std::function<void()> onPause,
                             std::function<void()> onStop) override {
    log("status controls");
    std::lock_guard<std::mutex> lock(mu);
    statusPause = std::move(onPause);
    statusStop = std::move(onStop);
    statusShown = true;
  }
  void UpdateRecordingControls(const base::Context&, const std::string& elapsed, bool paused) override {
    std::lock_guard<std::mutex> lock(mu);
    statusElapsed = elapsed;
    statusPaused = paused;
  }
  void HideRecordingControls(const base::Context&) override {
    std::lock_guard<std::mutex> lock(mu);
    if (statusShown) ops.push_back("status controls off");
    statusShown = false;
  }
  // Never opens anything: the address is only logged.
  void BrowserOpenURL(const base::Context&, const std::string& url) override { log("browser " + url); }

  bool statusArea = false;
  bool statusShown = false;
  std::function<void()> statusPause, statusStop;
  std::string statusElapsed;
  bool statusPaused = false;

  void log(const std::string& op) {
    std::lock_guard<std::mutex> lock(mu);
    ops.push_back(op);
  }
  // Queues the path the next file dialog answers.
  void queueDialogAnswer(std::string path) {
    std::lock_guard<std::mutex> lock(mu);
    answers_.push_back(std::move(path));
  }

  // Called with every event after it is kept; nullptr stops it.
  void setOnEvent(EventHook hook) {
    std::lock_guard<std::mutex> lock(eventsMu);
    onEvent_ = std::move(hook);
  }

  // The window and capture operations, without the events.
  std::vector<std::string> windowOps() {
    std::lock_guard<std::mutex> lock(mu);
    std::vector<std::string> out;
    for (const auto& op : ops) {
      if (op.rfind("event ", 0) != 0) out.push_back(op);
    }
    return out;
  }
  std::vector<std::string> snapshot() {
    std::lock_guard<std::mutex> lock(mu);
    return ops;
  }

  // The "studio:progress" events in order.
  std::vector<Progress> progress() {
    std::lock_guard<std::mutex> lock(eventsMu);
    std::vector<Progress> out;
    for (const auto& [name, payload] : events) {
      if (name != "studio:progress") continue;
      out.push_back(
          {payload["title"].get<std::string>(), payload["detail"].get<std::string>(), payload["percent"].get<int>()});
    }
    return out;
  }
  std::vector<int> percents() {
    std::vector<int> out;
    for (const auto& p : progress()) out.push_back(p.percent);
    return out;
  }
  // How many times `name` has been emitted.
  size_t count(const std::string& name) {
    std::lock_guard<std::mutex> lock(eventsMu);
    size_t n = 0;
    for (const auto& e : events) n += e.first == name;
    return n;
  }
  // The payload of the latest `name`, null when there was none.
  base::Json lastPayload(const std::string& name) {
    std::lock_guard<std::mutex> lock(eventsMu);
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->first == name) return it->second;
    }
    return nullptr;
  }
  void clearEvents() {
    std::lock_guard<std::mutex> lock(eventsMu);
    events.clear();
  }

  std::mutex mu;  // guards ops and the queued answers
  std::vector<std::string> ops;
  base::Result<std::string> chosen = std::string();
  int width = 1180, height = 760, min_width = 960, min_height = 640;
  bool on_top = false, centred = true;

  std::mutex eventsMu;  // guards events and the hook
  std::vector<std::pair<std::string, base::Json>> events;

 private:
  std::deque<std::string> answers_;
  EventHook onEvent_;
};

}  // namespace korvel::testing
