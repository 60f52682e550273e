/*
 * Starts a browser as a child process and drives it over a pair of pipes, from launch to the death
 * of its last helper. Launch creates the pipes and the process, opens the connection on them and
 * returns the browser only once it has answered a version request. Pages, cookies and tabs are
 * then commands sent through that one connection, which the Page objects are built on as well.
 * Close asks the browser to leave and waits a while, but both it and the destructor end in Kill,
 * which clears the process tree and shuts the connection down.
 */
#include "cdp/browser.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "cdp/connection.h"
#include "cdp/process_tree.h"
#include "cdp/texts.h"

namespace korvel::cdp {

using namespace std::chrono_literals;

namespace {

// A browser that has not answered by then is not going to.
constexpr auto kStartLimit = 60s;
// Time given to Browser.close before the process is killed.
constexpr auto kCloseLimit = 10s;
// Time the killed helpers of the browser get to disappear.
constexpr auto kGroupGoneLimit = 3s;

std::string tail(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<script>: <n>: <message>" (dash) or "<script>: line <n>: <message>" (bash),
// the script's name without spaces.
bool isShellDiagnostic(std::string_view line) {
  const size_t first = line.find(": ");
  if (first == std::string_view::npos || first == 0) return false;
  if (line.substr(0, first).find(' ') != std::string_view::npos) return false;
  std::string_view rest = line.substr(first + 2);
  if (rest.substr(0, 5) == "line ") rest.remove_prefix(5);
  const size_t second = rest.find(": ");
  return second != std::string_view::npos && isDigits(rest.substr(0, second));
}

}  // namespace

// Keeps what the browser itself said, dropping blank lines and complaints from a wrapper shell
// script. Kept lines are joined by single line breaks with none at the end, so an empty answer
// means there is nothing worth showing.
std::string BrowserStartOutput(const std::string& output) {
  std::string kept;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string_view line(output.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && !isShellDiagnostic(line)) {
      if (!kept.empty()) kept += '\n';
      kept += line;
    }
    // When the last line has no line break, end is the size, and this step goes past it and ends
    // the loop.
    start = end + 1;
  }
  return kept;
}

base::Result<std::unique_ptr<Browser>> Browser::Launch(const base::Context& ctx, const LaunchOptions& opts) {
  if (opts.exec_path.empty()) return base::Error(kErrNoBrowserPath);
  if (opts.user_data_dir.empty()) return base::Error(kErrNoProfileDir);
  if (ctx.Done()) return ctx.Err();

  // Starting at -1 lets the clean-up below tell which descriptors were opened when the second pipe
  // fails after the first succeeded.
  int to_browser[2] = {-1, -1};
  int from_browser[2] = {-1, -1};
  if (::pipe2(to_browser, O_CLOEXEC) != 0 || ::pipe2(from_browser, O_CLOEXEC) != 0) {
    for (int fd : {to_browser[0], to_browser[1], from_browser[0], from_browser[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return base::Error(kErrNoConnection);
  }
  base::ProcessOptions popts;
  // The child reads commands on descriptor 3 and writes answers on 4. The pipes are close-on-exec,
  // so the child's ends reach it only through this list.
  popts.inherit_fds = {{3, to_browser[0]}, {4, from_browser[1]}};
  // The browser outlives the launching call: it ends with Close, Kill or this object.
  auto started =
      base::Process::Start(base::Context::Background(), opts.exec_path, BuildLaunchArgs(opts, ::geteuid() == 0), popts);
  ::close(to_browser[0]);
  ::close(from_browser[1]);
  // The child's ends are already closed here on both outcomes. If the studio kept its copy of the
  // writing end, reading would never see the end of the pipe when the browser dies. Only our own
  // two ends are left to close on failure.
  if (!started.ok()) {
    ::close(to_browser[1]);
    ::close(from_browser[0]);
    return started.error();  // callers name the step ("no se pudo iniciar el navegador: ...")
  }

  // From here the object owns the process, so every way out of this function that drops it also
  // kills the browser.
  std::unique_ptr<Browser> browser(new Browser());
  browser->proc_ = std::move(started.value());
  browser->conn_ = Connection::Open(to_browser[1], from_browser[0]);

  auto [start_ctx, cancel] = base::Context::WithTimeout(ctx, kStartLimit);
  auto version = browser->conn_->Call(start_ctx, "Browser.getVersion");
  cancel();
  if (!version.ok()) {
    base::Error err = version.error();
    // Only a closed connection leads to Wait. After a timeout the browser may still be running,
    // and as it was started on the background context, nothing would end that wait.
    if (err.text() == kBrowserClosed) {
      base::IgnoreError(browser->proc_->Wait(), "for its whole output: the error says why it closed");
      // Filtered first and cut second, so the 2000 bytes kept are the end of the useful output,
      // where the cause of an exit usually stands.
      std::string output = tail(BrowserStartOutput(browser->proc_->Output()), 2000);
      err = output.empty() ? base::Error(kErrClosedAtStart) : base::Error(kErrClosedAtStartPrefix + output + ")");
    }
    browser->Kill();
    return err;
  }
  return browser;
}

Browser::~Browser() { Kill(); }

int Browser::pid() const { return proc_ ? proc_->pid() : -1; }

bool Browser::Exited() { return !proc_ || proc_->Exited(); }

void Browser::Kill() {
  if (proc_) {
    int group = proc_->pid();
    // The helpers are listed while the browser is still alive: once it dies its children get
    // another parent and can no longer be found from its pid. Killing the process group alone
    // would miss a helper that moved to a group of its own.
    std::set<int> helpers = ProcessTree(group);
    for (int pid : helpers) ::kill(pid, SIGKILL);
    proc_->Kill();
    base::IgnoreError(proc_->Wait(), "reaps it and signals whatever it left in its group; killed, it ends badly");
    // Signalled helpers die a moment later; return only once none is left, so
    // that a closed browser never holds its profile folder.
    auto deadline = base::Clock::now() + kGroupGoneLimit;
    for (auto live = StillRunning(helpers); !live.empty() && base::Clock::now() < deadline;
         live = StillRunning(helpers)) {
      for (int pid : live) ::kill(pid, SIGKILL);
      std::this_thread::sleep_for(10ms);
    }
  }
  if (conn_) conn_->Shutdown();
}

base::Result<Page> Browser::NewPage(const base::Context& ctx, const std::string& url) {
  // The tab opens blank and is navigated afterwards, so a failed load comes back as an error while
  // the target id is at hand to close the tab.
  TRY(auto created, conn_->Call(ctx, "Target.createTarget", {{"url", "about:blank"}}));
  std::string target_id = created.value("targetId", "");
  if (target_id.empty()) return base::Error(kErrCreateNoTarget);
  Page page(conn_, target_id);
  base::Error err = page.Navigate(ctx, url);
  if (err) {
    // Closed even when the caller's context has ended: a dead tab must not stay behind.
    auto [close_ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), 5s);
    base::IgnoreError(page.Close(close_ctx), "the navigation failed, which is the answer");
    cancel();
    return err;
  }
  return page;
}

base::Result<std::vector<Page>> Browser::Pages(const base::Context& ctx) {
  TRY(auto res, conn_->Call(ctx, "Target.getTargets"));
  std::vector<Page> pages;
  // An answer without a target list counts as no pages, not as an error.
  if (!res.contains("targetInfos") || !res["targetInfos"].is_array()) return pages;
  for (const auto& info : res["targetInfos"]) {
    // Targets also include workers, frames and extensions; only tabs are kept.
    if (info.value("type", "") == "page") pages.emplace_back(conn_, info.value("targetId", ""));
  }
  return pages;
}

Page Browser::PageFor(const std::string& target_id) const { return Page(conn_, target_id); }

base::Result<std::vector<Cookie>> Browser::Cookies(const base::Context& ctx) {
  TRY(auto res, conn_->Call(ctx, "Storage.getCookies"));
  std::vector<Cookie> cookies;
  if (!res.contains("cookies") || !res["cookies"].is_array()) return cookies;
  for (const auto& c : res["cookies"]) {
    auto cookie = Cookie::fromJson(c);
    // One unreadable cookie fails the whole call, so a caller never takes a partial list for the
    // full set.
    if (!cookie.ok()) return cookie.error();
    cookies.push_back(std::move(cookie.value()));
  }
  return cookies;
}

base::Error Browser::SetCookies(const base::Context& ctx, const std::vector<CookieParam>& cookies) {
  base::Json list = base::Json::array();
  for (const auto& c : cookies) list.push_back(c.toJson());
  return conn_->Call(ctx, "Storage.setCookies", {{"cookies", list}}).error();
}

// Asks for an orderly exit, then kills whatever is left. The error tells how the request went, not
// whether the browser is gone. Without a process there is nothing to do and no error.
base::Error Browser::Close(const base::Context& ctx) {
  if (!proc_) return {};
  auto answer = conn_->Call(ctx, "Browser.close");
  // The browser may drop the pipe before it answers: that is the close we asked for.
  base::Error err = answer.ok() || answer.error().text() == kBrowserClosed ? base::Error() : answer.error();
  auto deadline = base::Clock::now() + kCloseLimit;
  // A failed request skips the wait, and an interrupted sleep cuts it short; both go straight to
  // Kill.
  while (err.ok() && !proc_->Exited() && base::Clock::now() < deadline) {
    if (!ctx.SleepFor(50ms)) break;
  }
  // Needed after a clean exit too: Exited does not reap the child, and Kill also shuts the
  // connection down.
  Kill();
  return err;
}

}  // namespace korvel::cdp
