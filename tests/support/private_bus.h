// A D-Bus session bus of a test's own (dbus-daemon on a socket in a
// temporary folder) that activates nothing: only what the test starts on it
// answers there.
#pragma once

#include <memory>
#include <string>

#include "base/process.h"
#include "base/result.h"
#include "support/test_support.h"

namespace korvel::testing {

class PrivateBus {
 public:
  // Starts the bus and waits for its socket; an error when dbus-daemon is missing or never listens.
  static base::Result<std::unique_ptr<PrivateBus>> Start();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // "unix:path=…", for DBUS_SESSION_BUS_ADDRESS.
  std::string address() const { return "unix:path=" + dir_.file("bus"); }

 private:
  PrivateBus() = default;
  TempDir dir_;
  std::unique_ptr<base::Process> daemon_;
};

}  // namespace korvel::testing
