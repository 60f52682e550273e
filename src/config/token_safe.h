// config/token_safe.h: what the settings store needs to keep the access token
// safe, in config's own words. platform/token_safe.* gives the system's: the
// desktop's secret service where one runs, else a seal for this user and
// machine. Both ways belong to the settings folder: it holds the seal's key
// and names the service's entry.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvel::config {

class TokenSafe {
 public:
  virtual ~TokenSafe() = default;

  // The token sealed for the settings file, and opened again; opening fails
  // for another user or machine, a changed key or a damaged text.
  virtual base::Result<std::string> Seal(const std::string& settingsDir, std::string_view token) const = 0;
  virtual base::Result<std::string> Unseal(const std::string& settingsDir, std::string_view sealed) const = 0;
  // Whether a value read from the file is sealed (else it was written in clear).
  virtual bool IsSealed(std::string_view stored) const = 0;

  // Whether the desktop's secret service runs now.
  virtual bool ServiceRuns() const = 0;
  // The folder's token in the service ("" when it has none), kept there, and forgotten.
  virtual base::Result<std::string> Lookup(const std::string& settingsDir) const = 0;
  virtual base::Error Keep(const std::string& settingsDir, std::string_view token) const = 0;
  virtual base::Error Forget(const std::string& settingsDir) const = 0;
};

}  // namespace korvel::config
