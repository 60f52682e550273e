// platform/secret_service.h: the desktop's secret service (GNOME Keyring, or
// any other keeper of org.freedesktop.secrets) through libsecret, where the
// studio keeps the cloud token when the desktop offers one: the keyring
// encrypts it with the user's login, not with a key file lying beside it.
// Only a service already running on the session bus named by
// DBUS_SESSION_BUS_ADDRESS counts: nothing is started or activated to find one.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvel::platform {

class SecretService {
 public:
  // `account` tells the studio's entries apart (the settings folder's path).
  explicit SecretService(std::string account);

  // Whether a secret service runs on the session bus now (asked with a short deadline).
  static bool Available();

  // Keeps `secret` in the default collection, replacing the account's entry.
  base::Error Store(std::string_view secret) const;
  // The account's secret, "" when it has none; an error when the service cannot be asked.
  base::Result<std::string> Lookup() const;
  // Forgets the account's entry; none is fine.
  base::Error Clear() const;

 private:
  std::string account_;
};

}  // namespace korvel::platform
