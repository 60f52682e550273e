// platform/single_instance.h: one studio per user. The first studio holds a
// lock file in the user's runtime folder and listens on a Unix socket beside
// it; a second start finds the lock taken, asks the first (through the
// socket) to bring its window forward, and ends. Two studios on one settings
// folder would share one account and could record at the same time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

namespace korvel::platform {

// The user's runtime folder: $XDG_RUNTIME_DIR when it is a folder, else a
// private "korvel-studio-<uid>" folder (0700, owned by the user) in /tmp.
base::Result<std::string> RuntimeDir();

// The lock's name for one settings folder: "korvel-studio-<16 hex digits>".
std::string InstanceName(const std::string& settingsDir);

class SingleInstance {
 public:
  enum class Outcome {
    First,  // this process is the studio; Listen for raise requests
    RaisedRunning,  // another studio runs and was asked to come forward
  };

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock `name` in `dir`, or asks its holder to come forward.
  // The instance is null for RaisedRunning. An error when the folder is
  // unusable, or the holder neither answers nor lets the lock go in time.
  static base::Result<std::unique_ptr<SingleInstance>> Acquire(const std::string& dir, const std::string& name,
                                                               Outcome* outcome);

  // Calls `onRaise` (on a thread of its own) for every request of a later
  // start. Before this is called, requests are answered and dropped.
  void Listen(std::function<void()> onRaise);

 private:
  SingleInstance() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::platform
