#include "platform/open_external.h"

#include <memory>
#include <thread>

#include "base/process.h"
#include "base/text.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

// What an opener's exit status means to the user ("xdg-open" documents 1 to 4).
const char* openerFailure(const base::Error& exit) {
  if (base::EndsWith(exit.text(), "status 3")) return kOpenerNoProgram;
  if (base::EndsWith(exit.text(), "status 2")) return kOpenerNotFound;
  return kOpenerFailed;
}

}  // namespace

base::Error OpenWithOpener(const std::string& opener, const std::string& target, std::chrono::milliseconds grace) {
  // An absolute path or a web address: anything else could reach the opener
  // as an option ("--help") or as a scheme it hands to another program.
  const bool web = base::StartsWith(target, "https://") || base::StartsWith(target, "http://");
  if (!web && (target.empty() || target.front() != '/')) {
    return base::Error(kErrOpenNotAbsolute);
  }
  base::ProcessOptions opts;
  opts.capture_output = false;
  opts.kill_group_on_exit = false;  // the program it starts lives on
  auto started = base::Process::Start(base::Context::Background(), opener, {target}, opts);
  if (!started.ok()) return base::Errorf(kErrOpenStartFmt, target.c_str(), started.error());
  std::shared_ptr<base::Process> proc(std::move(started.value()));
  // An opener that finds no program gives up at once; one still running after
  // the grace time is running the program (some openers wait for it), and is
  // reaped in the background without being killed.
  const auto until = std::chrono::steady_clock::now() + grace;
  while (!proc->Exited() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (proc->Exited()) {
    base::Error exit = proc->Wait();
    if (exit.ok()) return {};
    return base::Errorf(kErrOpenExitFmt, target.c_str(), openerFailure(exit), opener.c_str(), exit);
  }
  std::thread([proc] {
    base::IgnoreError(proc->Wait(), "only reaps the opener, which the user watches open the file");
  }).detach();
  return {};
}

base::Error OpenExternal(const std::string& target) { return OpenWithOpener(kDesktopOpener, target, kOpenerGrace); }

}  // namespace korvel::platform
