// platform/shell.h: the desktop shell the studio runs in. A shell shows the
// embedded page, lets it call the bound methods through the bridge, delivers
// events to it and offers the few window operations the studio needs. The
// window shell (GTK) and the headless shell both implement this interface; the
// application talks only to it, so its logic is tested with a fake shell.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/json.h"
#include "base/result.h"

namespace korvel::platform {

// A bound method: takes the page's JSON argument list, answers a JSON value
// (null for methods without a result) or an error whose text rejects the call.
using MethodHandler = std::function<base::Result<base::Json>(const base::Json& args)>;

struct BoundMethod {
  std::string name;
  MethodHandler handler;
};
using MethodTable = std::vector<BoundMethod>;

// A request the embedded page files did not answer, passed to the
// application's handler (the local media server).
struct LocalRequest {
  std::string path;  // "/local-media"
  std::multimap<std::string, std::string> params;  // decoded query parameters
  std::string param(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
  }
};

// The handler's answer: a file to serve (with byte ranges, content type and
// modification time), or a status with a plain-text body.
struct LocalReply {
  int status = 404;
  std::string text = "404 not found";
  std::string file;  // when set, the file is served and status/text are unused
  // Folders the served file must lie in. Checked again on the opened file, so
  // a link swapped after the handler's own check cannot lead out of them.
  std::vector<std::string> within;

  static LocalReply Serve(std::string path, std::vector<std::string> folders = {}) {
    LocalReply r;
    r.status = 200;
    r.text.clear();
    r.file = std::move(path);
    r.within = std::move(folders);
    return r;
  }
  static LocalReply Text(int status, std::string text) {
    LocalReply r;
    r.status = status;
    r.text = std::move(text);
    return r;
  }
  static LocalReply NotFound() { return LocalReply(); }
};
using LocalHandler = std::function<LocalReply(const LocalRequest&)>;

struct Rgba {
  int r = 0, g = 0, b = 0;
  double a = 1;
};

struct FileFilter {
  std::string display_name;  // "Videos (*.mp4, *.mov)"
  std::string pattern;  // "*.mp4;*.mov"
};

struct AppOptions {
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  Rgba background;
  // Page files keyed by their path relative to the page's root ("index.html").
  const std::map<std::string, std::string_view>* assets = nullptr;
  LocalHandler local_handler;  // every GET path the page files do not hold
  std::function<void(const base::Context&)> on_startup;
  std::function<void(const base::Context&)> on_shutdown;
  // The window's display went away (the X server ended): finishes what must
  // not be lost and answers the one line the process ends with (status 1).
  std::function<std::string()> on_display_lost;
  MethodTable methods;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Blocks until the window closes (or the headless shell is stopped).
  // Calls on_startup before the page can call a method and on_shutdown on
  // close. An error only when the shell cannot run at all.
  virtual base::Error Run(const AppOptions& options) = 0;

  // Delivered to every connected page; `payload` may be null.
  virtual void EmitEvent(const base::Context& ctx, const std::string& name, const base::Json& payload) = 0;
  // The chosen path, or "" when the user cancels.
  virtual base::Result<std::string> OpenFileDialog(const base::Context& ctx, const std::string& title,
                                                   const FileFilter& filter) = 0;

  virtual void WindowMinimise(const base::Context& ctx) = 0;
  virtual void WindowUnminimise(const base::Context& ctx) = 0;
  virtual void WindowShow(const base::Context& ctx) = 0;
  virtual void WindowSetSize(const base::Context& ctx, int width, int height) = 0;
  virtual void WindowSetMinSize(const base::Context& ctx, int width, int height) = 0;
  virtual void WindowSetPosition(const base::Context& ctx, int x, int y) = 0;
  virtual void WindowSetAlwaysOnTop(const base::Context& ctx, bool on) = 0;
  virtual void WindowCenter(const base::Context& ctx) = 0;
  // Starts moving the window with the pointer from where it is now, so the
  // page's floating bar can be dragged by its own handle (it has no title bar).
  virtual void WindowStartMove(const base::Context& ctx) = 0;

  virtual void BrowserOpenURL(const base::Context& ctx, const std::string& url) = 0;

  // The desktop's services. A shell without a desktop keeps these defaults.
  // Whether the user is looking at the studio: its window has the focus.
  virtual bool WindowFocused(const base::Context&) { return false; }
  // A desktop notification; a later one with the same `tag` replaces it.
  virtual void Notify(const base::Context&, const std::string& /*tag*/, const std::string& /*title*/,
                      const std::string& /*body*/) {}
  // Puts a file the studio made among the desktop's recent files.
  virtual void AddRecentFile(const base::Context&, const std::string& /*path*/) {}
  // Takes the window off the screen (unmapped, not minimised: without a
  // window manager nothing would minimise it); WindowShow brings it back.
  // Returns once the window system has taken it off.
  virtual void WindowHide(const base::Context&) {}
  // The desktop's status area (the icons beside the clock): whether this
  // desktop shows one, and a recording's controls there, Pause/Resume and
  // Stop with the elapsed time. The actions run on a thread of their own.
  virtual bool HasStatusArea(const base::Context&) { return false; }
  virtual void ShowRecordingControls(const base::Context&, std::function<void()> /*onPause*/,
                                     std::function<void()> /*onStop*/) {}
  virtual void UpdateRecordingControls(const base::Context&, const std::string& /*elapsed*/, bool /*paused*/) {}
  virtual void HideRecordingControls(const base::Context&) {}
};

// The name under which both shells offer WindowStartMove to the page, beside
// the application's own methods.
inline constexpr const char* kStartWindowMoveMethod = "StartWindowMove";

}  // namespace korvel::platform
