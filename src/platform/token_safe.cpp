/*
 * Adapts the data protector and the desktop's secret service to the interface through which the
 * settings store handles its token. Each call builds its helper afresh, from settingsDir where a
 * folder matters, so the adapter holds no state and one shared instance can serve all callers.
 */
#include "platform/token_safe.h"

#include "base/files.h"
#include "config/folders.h"
#include "platform/data_protection.h"
#include "platform/secret_service.h"

namespace korvel::platform {
namespace {

class SystemSafe final : public config::TokenSafe {
 public:
  base::Result<std::string> Seal(const std::string& settingsDir, std::string_view token) const override {
    return DataProtector(settingsDir).Protect(token);
  }
  base::Result<std::string> Unseal(const std::string& settingsDir, std::string_view sealed) const override {
    return DataProtector(settingsDir).Unprotect(sealed);
  }
  bool IsSealed(std::string_view stored) const override { return DataProtector::IsProtected(stored); }

  bool ServiceRuns() const override { return SecretService::Available(); }
  // The folder is made absolute before it names the entry, so Lookup, Keep and Forget need the
  // same folder to reach the same token.
  base::Result<std::string> Lookup(const std::string& settingsDir) const override {
    return entryOf(settingsDir).Lookup();
  }
  base::Error Keep(const std::string& settingsDir, std::string_view token) const override {
    return entryOf(settingsDir).Store(token);
  }
  base::Error Forget(const std::string& settingsDir) const override { return entryOf(settingsDir).Clear(); }

 private:
  // The studio's entry in the secret service belongs to its settings folder.
  static SecretService entryOf(const std::string& settingsDir) { return SecretService(base::AbsPath(settingsDir)); }
};

}  // namespace

// The static is built once, on the first call, even when threads race for it; callers share its
// ownership.
std::shared_ptr<const config::TokenSafe> SystemTokenSafe() {
  static const auto safe = std::make_shared<const SystemSafe>();
  return safe;
}

config::Store NewSettingsStore() {
  return config::Store(config::SettingsPath(), SystemTokenSafe(), config::Store::TokenPlace::kSecretServiceFirst);
}

}  // namespace korvel::platform
