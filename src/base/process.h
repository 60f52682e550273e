// base/process.h: the one subprocess runner. Arguments are always a list (no
// shell); a child is bound to a Context and killed, with its process group, the
// moment the context ends; combined standard output and error are kept in the
// order they were written. Every child dies with the studio, even when the
// studio itself is killed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/result.h"

namespace korvel::base {

struct ProcessOptions {
  bool stdin_pipe = false;  // a pipe on standard input (WriteStdin / CloseStdin)
  bool capture_output = true;  // collect stdout+stderr; otherwise both go to /dev/null
  // Extra descriptors the child inherits: {child fd, parent fd}.
  std::vector<std::pair<int, int>> inherit_fds;
  std::vector<std::string> extra_env;  // "NAME=value" added to the inherited environment
  // Once the child has exited, kill what it left in its process group.
  bool kill_group_on_exit = true;
  // The child is killed when the studio process ends, however it ends
  // (SIGKILL included). Only what the user opens with the desktop is spared.
  bool die_with_studio = true;
};

class Process {
 public:
  // Resolves `program` through PATH (unless it holds a '/') and starts it.
  static Result<std::unique_ptr<Process>> Start(const Context& ctx, const std::string& program,
                                                const std::vector<std::string>& args, ProcessOptions opts = {});
  ~Process();  // kills a child still running and reaps it
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  int pid() const { return pid_; }
  Error WriteStdin(std::string_view data);
  void CloseStdin();
  // Waits for the exit: no error for status 0, otherwise "exit status N" or
  // "signal: killed"; the context's error when the context ended the child.
  Error Wait();
  // Exited already (does not reap).
  bool Exited();
  // Kills the child and its process group now.
  void Kill();
  // The collected output (complete once Wait has returned).
  std::string Output();

  struct Impl;

 private:
  Process() = default;
  int pid_ = -1;
  std::shared_ptr<Impl> impl_;
};

// Runs a program to its end, answering its combined output. The error is the
// start failure or the non-zero exit; the output is there in both cases.
Result<std::string> RunCombined(const Context& ctx, const std::string& program, const std::vector<std::string>& args);

// Starts a program that outlives the call (opening a file with the desktop);
// it is reaped in the background, its output discarded.
Error StartDetached(const std::string& program, const std::vector<std::string>& args);

// The error text of a program that cannot be found on PATH.
Error ExecutableNotFound(const std::string& program);

// A child's environment: `inherited` ("NAME=value" entries) with each entry
// of `extra` added in order, replacing every inherited entry of its NAME.
std::vector<std::string> ChildEnvironment(std::vector<std::string> inherited, const std::vector<std::string>& extra);

}  // namespace korvel::base
