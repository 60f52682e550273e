// config/store.h: reads, writes and deletes the settings file. The store keeps
// no copy: every call reads or writes the whole file, so the last Save wins.
// The access token goes to the desktop's secret service when one runs (the
// file then says only that it is there); otherwise the file holds it sealed
// for this user and machine. Load gives it back usable from either, and also
// accepts a token written in clear. Both ways are the TokenSafe's the store is
// made with (config/token_safe.h); platform::NewSettingsStore() makes the
// studio's own.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "config/state.h"
#include "config/token_safe.h"

namespace korvel::config {

// What the settings file holds in place of a token kept by the secret service.
inline constexpr const char* kTokenInSecretService = "korvel-secret-service:v1";

class Store {
 public:
  // Where the token may be kept: the settings file only, or the desktop's
  // secret service first (the file when none runs).
  enum class TokenPlace { kFile, kSecretServiceFirst };

  // `path` is the settings file; its folder also holds the protection key.
  Store(std::string path, std::shared_ptr<const TokenSafe> safe, TokenPlace place = TokenPlace::kFile);

  const std::string& path() const { return path_; }

  // No file: empty settings and no error. A damaged file is an error and is
  // left as it is. A sealed token that cannot be opened loads as empty, with
  // the reason as the error and every other field kept.
  base::Result<State> Load() const;
  // Writes the whole state (folder 0700, file 0600, replaced atomically) with
  // the token sealed; nothing is written when the token cannot be sealed.
  base::Error Save(const State& state) const;
  // Deletes the settings file (and the secret service's token); a missing file is fine.
  base::Error Clear() const;
  // Once at start-up: a token the file still holds moves to the secret
  // service when one runs, and the file keeps no copy of it. Nothing to do
  // (no token in the file, no service) is no error.
  base::Error MoveTokenToSecretService() const;

 private:
  bool secretServiceFirst() const;
  // The settings folder: the safe's key and entry belong to it.
  std::string dir() const;

  std::string path_;
  std::shared_ptr<const TokenSafe> safe_;
  TokenPlace place_;
};

}  // namespace korvel::config
