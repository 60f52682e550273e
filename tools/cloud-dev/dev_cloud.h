// dev_cloud.h: korvel-cloud-dev, a local server of the KORVEL Cloud studio API
// for tests and demos. It answers every studio endpoint deterministically, keeps
// what was published, logs what it received (GET /dev/requests) and can be told
// to fail or stall (POST /dev/faults). It also serves stand-ins of the two public
// translation services. Loopback only; see README.md for the details.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"

namespace korvel::clouddev {

inline constexpr const char* kDemoEmail = "demo@korvel.dev";
inline constexpr const char* kDemoPassword = "demo1234";
inline constexpr const char* kDemoPairingCode = "KRV-DEMO-2026-0001";

class DevCloud {
 public:
  // `work_dir` holds the uploads and temporary speech files.
  explicit DevCloud(std::string work_dir);
  ~DevCloud();
  DevCloud(const DevCloud&) = delete;
  DevCloud& operator=(const DevCloud&) = delete;

  // Binds 127.0.0.1 on `port` (0: any free port) and answers the port bound.
  base::Result<int> Bind(int port);
  // Serves until Stop.
  void Run();
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::clouddev
