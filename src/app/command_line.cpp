/*
 * Turns the program's arguments into one CommandLine whose action tells the caller what to do. A
 * batch job's name in first place hands the whole line to ParseBatchCommand; otherwise the options
 * are read from left to right, and help, version or an error ends the reading at once. Fields set
 * before an error stay set, so the action must be looked at first. The test for driving the window
 * stands apart and works on the parent process and the inspector address.
 */
#include "app/command_line.h"

#include <algorithm>

#include "app/texts.h"
#include "base/files.h"
#include "base/text.h"
#include "korvel/version.h"

namespace korvel::app {

namespace {

// Only a cloud on this machine may be offered as the demo: the option must
// never be a way to send a pairing code somewhere else.
bool isLoopbackHTTP(const std::string& url) {
  for (const char* prefix : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
    if (!base::StartsWith(url, prefix)) continue;
    std::string rest = url.substr(std::string(prefix).size());
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.empty() || rest.size() > 5) return false;
    for (char c : rest) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  }
  return false;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  auto fail = [&](std::string text) {
    cl.action = CommandLine::Action::Error;
    cl.error = std::move(text);
    return cl;
  };
  // `korvel-studio render|dub|guide PROJECT ...`: a job without a window.
  if (!args.empty() && IsBatchCommand(args[0])) {
    // Looked for before parsing, so "render --help" shows the help even though it names no
    // project.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
      cl.action = CommandLine::Action::Help;
      return cl;
    }
    auto batch = ParseBatchCommand(args);
    if (!batch.ok()) return fail(batch.error().text());
    cl.action = CommandLine::Action::Batch;
    cl.batch = std::move(batch.value());
    return cl;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      cl.action = CommandLine::Action::Help;
      return cl;
    }
    if (a == "--version" || a == "-V") {
      cl.action = CommandLine::Action::Version;
      return cl;
    }
    if (a == "--automation") {
      cl.automation = true;
      continue;
    }
    std::string value;
    if (a == "--demo-cloud") {
      if (i + 1 >= args.size()) return fail(kErrDemoCloudMissing);
      // Takes the next argument whatever it is: "--demo-cloud --help" is refused as an address and
      // shows no help.
      value = args[++i];
    } else if (base::StartsWith(a, "--demo-cloud=")) {
      value = a.substr(std::string("--demo-cloud=").size());
    } else {
      return fail(kErrUnknownOption + a);
    }
    // Also refuses the empty value of "--demo-cloud=", which the call to back() below relies on.
    if (!isLoopbackHTTP(value)) {
      return fail(kErrDemoCloudNotLocal + value);
    }
    while (value.back() == '/') value.pop_back();
    // Kept without closing slashes, and a repeated option replaces the earlier address.
    cl.demo_cloud = value;
  }
  return cl;
}

bool AutomationAllowed(const std::string& parent_executable, const char* inspector_server) {
  // The null test has to come before the string is built from the pointer.
  if (base::BaseName(parent_executable) != "WebKitWebDriver" || !inspector_server) return false;
  const std::string server = inspector_server;
  const std::string prefix = "127.0.0.1:";
  if (!base::StartsWith(server, prefix) || server.size() == prefix.size() || server.size() > prefix.size() + 5) {
    return false;
  }
  for (char c : server.substr(prefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string StudioUsage() { return kUsage; }

std::string StudioVersionText() { return std::string("korvel-studio ") + KORVEL_VERSION + "\n"; }

}  // namespace korvel::app
