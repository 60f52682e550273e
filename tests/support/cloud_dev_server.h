// The development cloud for tests: starts the built korvel-cloud-dev on a free
// loopback port, reads the address it prints, and stops it when the object goes.
#pragma once

#include <memory>
#include <string>

#include "base/context.h"

namespace korvel::base {
class Process;
}

namespace korvel::testing {

class CloudDevServer {
 public:
  CloudDevServer();  // fails the test (ADD_FAILURE) when it cannot start
  ~CloudDevServer();
  CloudDevServer(const CloudDevServer&) = delete;
  CloudDevServer& operator=(const CloudDevServer&) = delete;

  bool ok() const { return !url_.empty(); }
  const std::string& url() const { return url_; }  // "http://127.0.0.1:PORT"
  static std::string ExecutablePath();

  static constexpr const char* kEmail = "demo@korvel.dev";
  static constexpr const char* kPassword = "demo1234";
  static constexpr const char* kPairingCode = "KRV-DEMO-2026-0001";

 private:
  base::Context ctx_;
  base::CancelFunc cancel_;
  std::unique_ptr<base::Process> proc_;
  std::string url_;
};

}  // namespace korvel::testing
