/*
 * Launches a dbus-daemon on a socket inside a temporary folder and hands the bus out only after
 * the socket file appears. An early return drops the half-built object, whose destructor kills
 * whatever was started.
 */
#include "support/private_bus.h"

#include <chrono>
#include <filesystem>

#include "base/files.h"

namespace korvel::testing {

base::Result<std::unique_ptr<PrivateBus>> PrivateBus::Start() {
  std::unique_ptr<PrivateBus> bus(new PrivateBus());
  const std::string conf = bus->dir_.file("bus.conf");
  RETURN_IF_ERROR(base::WriteFileAtomic(
      conf, "<busconfig><type>session</type><listen>unix:path=" + bus->dir_.file("bus") +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>"));
  // Without --nofork the daemon could detach, and Kill in the destructor would reach only the
  // process started here.
  TRY(bus->daemon_,
      base::Process::Start(base::Context::Background(), "dbus-daemon", {"--nofork", "--config-file=" + conf}));
  const std::string socket = bus->dir_.file("bus");
  if (!Eventually([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(5))) {
    return base::Error("dbus-daemon never listened");
  }
  return bus;
}

PrivateBus::~PrivateBus() {
  if (daemon_) daemon_->Kill();
}

}  // namespace korvel::testing
