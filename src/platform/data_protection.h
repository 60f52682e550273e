// platform/data_protection.h: per-user protection of secrets the studio keeps on
// disk (the access token, the Autopilot's cookies). Values are sealed with
// XChaCha20-Poly1305 under a key derived from a random per-user key file (0600)
// and this machine's id, so only the same user on the same machine can open
// them; a copied settings folder is useless elsewhere. The sealed form starts
// with a marker, so a value written in clear by an older studio is recognised.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvel::platform {

// The marker every protected value starts with.
inline constexpr std::string_view kProtectedPrefix = "korvel-protected:v1:";
// Name of the key file inside the key folder.
inline constexpr const char* kProtectionKeyFile = "protection.key";

class DataProtector {
 public:
  // `keyDir` holds the key file (created on first use, 0700 folder, 0600 file).
  explicit DataProtector(std::string keyDir);
  // Tests name another machine id file; "" means the system's own.
  DataProtector(std::string keyDir, std::string machineIdPath);

  // The protected form of `plain` (marker + Base64).
  base::Result<std::string> Protect(std::string_view plain) const;
  // The plain value of a protected form; an error when it is not protected or
  // cannot be opened (another user or machine, a changed key, damaged text).
  base::Result<std::string> Unprotect(std::string_view stored) const;
  static bool IsProtected(std::string_view stored);

 private:
  std::string keyDir_;
  std::string machineIdPath_;
};

}  // namespace korvel::platform
