/*
 * Records the screen of a Wayland session through one portal cast, with a separate GStreamer
 * process for each segment. Open answers the object that owns the cast, and the caller then goes
 * round StartSegment, FinishSegment and KeepLastFrame. KeepLastFrame reads the segment's file, so
 * it belongs after FinishSegment. The still_ path it sets is passed to the pipeline by the next
 * StartSegment, and the destructor deletes that picture.
 */
#include "recorder/wayland_screen.h"

#include <signal.h>
#include <unistd.h>

#include <thread>

#include "base/files.h"
#include "base/scope_exit.h"
#include "recorder/pipewire_capture_args.h"
#include "recorder/session_type.h"
#include "recorder/texts.h"

namespace korvel::recorder {
namespace {

// The descriptor number the pipeline finds the PipeWire connection on.
constexpr int kChildPipeWireFd = 3;

}  // namespace

base::Result<std::unique_ptr<WaylandScreen>> WaylandScreen::Open(const base::Context& ctx, bool hideMouse,
                                                                 const RestoreTokenStore& tokens) {
  ScreenCastChoice choice;
  choice.hide_mouse = hideMouse;
  if (tokens.load) choice.restore_token = tokens.load();
  auto cast = PortalScreenCast::Open(ctx, choice);
  if (!cast.ok()) return base::Errorf(kErrScreenPrepareFmt, cast.error());
  // A token is good for one use: the next recording needs the one just answered.
  if (tokens.save) tokens.save(cast.value()->restoreToken());
  return std::unique_ptr<WaylandScreen>(new WaylandScreen(std::move(cast.value())));
}

base::Result<std::unique_ptr<base::Process>> WaylandScreen::StartSegment(const base::Context& ctx, int fps,
                                                                         const std::string& out) {
  TRY(int fd, cast_->OpenPipeWireRemote());
  base::ScopeExit closeOurs([fd] { ::close(fd); });  // the child has its own copy
  base::ProcessOptions o;
  o.capture_output = false;  // a capture runs for minutes; nothing reads its log
  // The number fd has in this process varies, while the pipeline's arguments name a fixed one, so
  // the child receives the connection as descriptor 3.
  o.inherit_fds = {{kChildPipeWireFd, fd}};
  auto started = base::Process::Start(ctx, kGstLaunch,
                                      PipewireScreenArgs(kChildPipeWireFd, cast_->stream().node, fps, out, still_), o);
  if (!started.ok()) return base::Errorf(kErrGStreamerStartFmt, started.error());
  return std::move(started.value());
}

void WaylandScreen::FinishSegment(base::Process& p, std::chrono::milliseconds limit) {
  if (!p.Exited()) ::kill(p.pid(), SIGINT);
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  while (!p.Exited() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still running here means the limit ran out. Wait comes after the kill too, so the process has
  // ended before its file is read.
  if (!p.Exited()) p.Kill();
  base::IgnoreError(p.Wait(), "the still picture is read from its file, however the grab ended");
}

WaylandScreen::~WaylandScreen() {
  if (!still_.empty()) base::IgnoreError(base::RemoveFile(still_), "a picture nobody will show again");
}

void WaylandScreen::KeepLastFrame(const std::string& out, const std::string& ffmpeg) {
  const std::string still = base::JoinPath(base::DirName(out), kLastFrameFile);
  // The grab is written under a temporary name beside the final one, so a failed or empty grab
  // cannot damage the picture still_ already points to.
  const std::string next = base::TempSiblingPath(still);
  auto [ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), std::chrono::seconds(10));
  const auto run = base::RunCombined(ctx, ffmpeg, SegmentLastFrameArgs(out, next));
  cancel();
  // A segment that holds no frame leaves no picture: the one before stays.
  if (run.ok() && base::FileSize(next) > 0) {
    // still_ is set only once the rename has succeeded, so it does not name a picture that was not
    // put in place.
    if (base::RenameOver(next, still).ok()) still_ = still;
  } else {
    base::IgnoreError(base::RemoveFile(next), "tidying: the picture before stays the one kept");
  }
}

base::Result<std::unique_ptr<WaylandScreen>> OpenScreenBackend(const base::Context& ctx, platform::Desktop& desktop,
                                                               bool hideMouse, const RestoreTokenStore& tokens) {
  if (CurrentDisplaySession(desktop) != DisplaySession::Wayland) {
    // A null pointer inside a successful result means that no Wayland capture applies. Callers
    // must tell it apart from an error, which means the portal's cast could not be opened.
    return std::unique_ptr<WaylandScreen>();
  }
  return WaylandScreen::Open(ctx, hideMouse, tokens);
}

}  // namespace korvel::recorder
