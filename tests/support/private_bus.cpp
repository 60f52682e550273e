#include "support/private_bus.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/files.h"

namespace korvel::testing {

base::Result<std::unique_ptr<PrivateBus>> PrivateBus::Start() {
  std::unique_ptr<PrivateBus> bus(new PrivateBus());
  const std::string conf = bus->dir_.file("bus.conf");
  RETURN_IF_ERROR(base::WriteFileAtomic(
      conf, "<busconfig><type>session</type><listen>unix:path=" + bus->dir_.file("bus") +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>"));
  TRY(bus->daemon_,
      base::Process::Start(base::Context::Background(), "dbus-daemon", {"--nofork", "--config-file=" + conf}));
  for (int i = 0; i < 200 && !std::filesystem::exists(bus->dir_.file("bus")); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (!std::filesystem::exists(bus->dir_.file("bus"))) return base::Error("dbus-daemon never listened");
  return bus;
}

PrivateBus::~PrivateBus() {
  if (daemon_) daemon_->Kill();
}

}  // namespace korvel::testing
