// config/store.h: reads, writes and deletes the settings file. The store keeps
// no copy: every call reads or writes the whole file, so the last Save wins.
// On disk the access token is sealed for this user and machine; Load gives it
// back usable and also accepts a token written in clear.
#pragma once

#include <string>

#include "base/result.h"
#include "config/state.h"

namespace korvel::config {

class Store {
 public:
  // `path` is the settings file; its folder also holds the protection key.
  explicit Store(std::string path);

  const std::string& path() const { return path_; }

  // No file: empty settings and no error. A damaged file is an error and is
  // left as it is. A sealed token that cannot be opened loads as empty, with
  // the reason as the error and every other field kept.
  base::Result<State> Load() const;
  // Writes the whole state (folder 0700, file 0600, replaced atomically) with
  // the token sealed; nothing is written when the token cannot be sealed.
  base::Error Save(const State& state) const;
  // Deletes the settings file; a missing file is fine.
  base::Error Clear() const;

 private:
  std::string path_;
};

// The store of the settings file in the user configuration folder.
Store NewStore();

}  // namespace korvel::config
