// recorder/wayland_screen.h: the screen capture of a recording in a Wayland
// session. One portal screen cast serves the whole recording (pauses
// included, so the user is asked once); each segment is a GStreamer pipeline
// on a fresh PipeWire connection to the cast's node.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/context.h"
#include "base/process.h"
#include "base/result.h"
#include "platform/desktop.h"
#include "recorder/portal_screencast.h"

namespace korvel::recorder {

// Where the portal's restore token is kept between recordings (the settings).
struct RestoreTokenStore {
  std::function<std::string()> load;
  std::function<void(const std::string&)> save;
};

class WaylandScreen {
 public:
  // Opens the portal's cast with the kept token and keeps the token it answers.
  static base::Result<std::unique_ptr<WaylandScreen>> Open(const base::Context& ctx, bool hideMouse,
                                                           const RestoreTokenStore& tokens);

  ~WaylandScreen();  // removes the kept last frame

  // Starts the capture of one segment into `out` at `fps`, bound to `ctx`.
  // After an earlier segment it starts from that one's last frame.
  base::Result<std::unique_ptr<base::Process>> StartSegment(const base::Context& ctx, int fps, const std::string& out);
  // Asks a segment to finish its file (an interrupt ends the stream cleanly)
  // and waits for it; one that does not end within `limit` is killed (its
  // fragments already written stay playable).
  static void FinishSegment(base::Process& p, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Keeps the last frame of the finished segment `out` (read with `ffmpeg`)
  // beside it for the next segment; a segment without a frame leaves the one
  // kept before.
  void KeepLastFrame(const std::string& out, const std::string& ffmpeg);

  const ScreenCastStream& stream() const { return cast_->stream(); }

 private:
  explicit WaylandScreen(std::unique_ptr<PortalScreenCast> cast) : cast_(std::move(cast)) {}
  std::unique_ptr<PortalScreenCast> cast_;
  std::string still_;  // the last frame kept, empty until a segment has one
};

// The screen backend of this session: none (the X11 grab) unless the session
// is Wayland, where the portal's cast is opened.
base::Result<std::unique_ptr<WaylandScreen>> OpenScreenBackend(const base::Context& ctx, platform::Desktop& desktop,
                                                               bool hideMouse, const RestoreTokenStore& tokens);

}  // namespace korvel::recorder
