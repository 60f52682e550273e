// cdp/browser.h: a Chromium-family browser driven over the DevTools protocol.
// The browser is started with the protocol on its debugging pipe (descriptors
// 3 and 4) and never opens a debugging port. It lives until Close, Kill or the
// object's end, independently of the Context of the call that launched it,
// so a cancelled job can still save its cookies and close the browser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/process.h"
#include "base/result.h"
#include "cdp/cookie.h"
#include "cdp/page.h"
#include "cdp/switches.h"

namespace korvel::cdp {

class Connection;

// What a browser that closed at start said, for the user: without the lines
// its launcher script's shell wrote about itself ("/etc/chromium.d/x: 4: [:
// Illegal number", "chromium: line 7: ..."), which say nothing about why the
// browser closed.
std::string BrowserStartOutput(const std::string& output);

class Browser {
 public:
  // Starts the browser and waits (bounded by `ctx` and a start-up limit) until
  // it answers on the pipe.
  static base::Result<std::unique_ptr<Browser>> Launch(const base::Context& ctx, const LaunchOptions& opts);
  ~Browser();  // kills the browser if it still runs
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  int pid() const;
  // The browser process has ended (closed, killed or crashed).
  bool Exited();

  // Opens a page: a new target on about:blank navigated to `url`; the target
  // is closed again when the navigation fails.
  base::Result<Page> NewPage(const base::Context& ctx, const std::string& url);
  // The open pages, in the browser's order.
  base::Result<std::vector<Page>> Pages(const base::Context& ctx);
  // A handle on a page known by its target id.
  Page PageFor(const std::string& target_id) const;

  // Every cookie of the browser.
  base::Result<std::vector<Cookie>> Cookies(const base::Context& ctx);
  base::Error SetCookies(const base::Context& ctx, const std::vector<CookieParam>& cookies);

  // Asks the browser to close, waits for its process to end (killing it when
  // it takes too long) and leaves nothing of it running.
  base::Error Close(const base::Context& ctx);
  // Kills the browser and its process group now.
  void Kill();

 private:
  Browser() = default;
  std::unique_ptr<base::Process> proc_;
  std::shared_ptr<Connection> conn_;
};

}  // namespace korvel::cdp
