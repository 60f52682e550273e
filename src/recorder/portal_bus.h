// recorder/portal_bus.h: the desktop portal (org.freedesktop.portal.Desktop on
// the session bus) reached on a connection of one's own, whose signals arrive
// on its own main context and never on the window's loop. It reads a portal
// interface's properties and calls the methods that answer through a Request
// object's Response signal. Shared by the screen cast and the shortcuts.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/context.h"
#include "base/result.h"

namespace korvel::recorder {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// The path on which the portal answers the request `token` of the connection
// with the unique name `uniqueName` (":1.42" → ".../request/1_42/<token>").
std::string PortalRequestPath(const std::string& uniqueName, const std::string& token);

// How one portal's failures read: "<who> no pudo <step>: …", "<who> no
// respondió al <step>", "<who> falló al <step> (respuesta N)", and the text of
// a request the user cancelled.
struct PortalTexts {
  const char* who;
  const char* canceled;
};

// The error of a request the portal answered with `code` (1: the user
// cancelled, 2: it failed); no error for 0.
base::Error PortalResponseError(const PortalTexts& texts, const char* step, uint32_t code);

// The text of a GError, which is freed.
std::string GerrorText(GError* e);

// Owns one GVariant reference.
struct VariantRef {
  GVariant* v = nullptr;
  VariantRef() = default;
  explicit VariantRef(GVariant* p) : v(p) {}
  VariantRef(VariantRef&& o) noexcept : v(o.v) { o.v = nullptr; }
  VariantRef& operator=(VariantRef&& o) noexcept {
    std::swap(v, o.v);
    return *this;
  }
  VariantRef(const VariantRef&) = delete;
  VariantRef& operator=(const VariantRef&) = delete;
  ~VariantRef() {
    if (v) g_variant_unref(v);
  }
};

// A value of the a{sv} `dict`: the unsigned `key` (0 when absent), and the
// "session_handle" of a CreateSession answer, given as a string or an object
// path ("" when absent).
uint32_t PortalUint(GVariant* dict, const char* key);
std::string PortalSessionHandle(GVariant* results);

class PortalBus {
 public:
  PortalBus() = default;
  ~PortalBus();  // closes the connection
  PortalBus(const PortalBus&) = delete;
  PortalBus& operator=(const PortalBus&) = delete;

  // Connects to the session bus; `what` names the job in the error texts
  // ("pedir la captura de pantalla").
  base::Error Connect(const char* what);

  // The properties (a{sv}) of the portal's interface `iface`; the error holds
  // the bus's own text (no portal, or no such interface).
  base::Result<VariantRef> Properties(const char* iface);

  // Calls `method` of `iface`, which answers through a Request object, and
  // waits for its Response (a dialog the portal shows is answered within
  // `ctx`, at most a few minutes). `args` adds the method's arguments before
  // the options; the handle token is added to the options here. Answers the
  // response's results.
  base::Result<VariantRef> Request(const base::Context& ctx, const char* iface, const PortalTexts& texts,
                                   const char* method, const char* step,
                                   const std::function<void(GVariantBuilder*)>& args,
                                   const std::function<void(GVariantBuilder*)>& options);

  // Closes a session the portal opened (org.freedesktop.portal.Session).
  void CloseSession(const std::string& session);

  GDBusConnection* connection() const { return conn_; }
  // Where this connection's signals are delivered.
  GMainContext* context() const { return loop_; }

 private:
  GMainContext* loop_ = nullptr;
  GDBusConnection* conn_ = nullptr;
  std::string uniqueName_;
  int requests_ = 0;
};

}  // namespace korvel::recorder
