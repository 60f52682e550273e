// recorder/portal_screencast.h: a screen cast through the desktop portal
// (org.freedesktop.portal.ScreenCast over the session bus), the only way a
// Wayland session lets a program see the screen. The portal's own dialog lets
// the user pick a monitor or a window; a restore token from an earlier cast
// picks the same one again without asking. The frames come from the PipeWire
// node the portal answers, through a descriptor it hands out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/context.h"
#include "base/result.h"

namespace korvel::recorder {

// Source types, cursor modes and persist modes of the portal.
inline constexpr uint32_t kCastMonitor = 1, kCastWindow = 2;
inline constexpr uint32_t kCursorHidden = 1, kCursorEmbedded = 2;
inline constexpr uint32_t kPersistUntilRevoked = 2;

// What the recording asks of the cast.
struct ScreenCastChoice {
  bool hide_mouse = false;
  std::string restore_token;  // empty: the portal asks the user
};

// What the portal offers (its ScreenCast properties).
struct ScreenCastOffer {
  uint32_t version = 0;
  uint32_t source_types = 0;
  uint32_t cursor_modes = 0;
};

// The options of SelectSources: monitors and windows, as offered; the pointer
// drawn into the frames or left out, as far as offered (0: not sent); kept
// until revoked, with the earlier token, where the portal knows persistence
// (version 4 on).
struct SelectSourcesOptions {
  uint32_t types = kCastMonitor;
  uint32_t cursor_mode = 0;
  uint32_t persist_mode = 0;
  std::string restore_token;
  bool operator==(const SelectSourcesOptions&) const = default;
};
SelectSourcesOptions selectSourcesOptions(const ScreenCastOffer& offer, const ScreenCastChoice& choice);

// The error of a request the portal answered with `code` (1: the user
// cancelled, 2: it failed); no error for 0.
base::Error PortalResponseError(const char* step, uint32_t code);

// The stream the portal answered.
struct ScreenCastStream {
  uint32_t node = 0;  // the PipeWire node
  int width = 0, height = 0;  // 0 when the portal does not say
};

class PortalScreenCast {
 public:
  // Opens a session, selects the sources and starts the cast; the dialog, when
  // the portal shows one, is answered within `ctx`. Fails with a clear text
  // when there is no session bus or portal, or when the user cancels.
  static base::Result<std::unique_ptr<PortalScreenCast>> Open(const base::Context& ctx, const ScreenCastChoice& choice);
  ~PortalScreenCast();  // closes the portal session (the stream ends)
  PortalScreenCast(const PortalScreenCast&) = delete;
  PortalScreenCast& operator=(const PortalScreenCast&) = delete;

  const ScreenCastStream& stream() const;
  // The token that picks the same source next time; empty when none was given.
  const std::string& restoreToken() const;
  // A new connection to PipeWire that reaches the stream's node; the caller
  // owns (and closes) the descriptor. Each segment of a recording takes one.
  base::Result<int> OpenPipeWireRemote();

  struct Impl;

 private:
  explicit PortalScreenCast(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::recorder
