/*
 * Seals short strings into printable text and opens them again with libsodium. Protect and
 * Unprotect each derive the key anew from the key file, the machine id and the user id, use it
 * once and wipe it; no key is kept between calls. Protect may create the key file, Unprotect never
 * does. The sealed text is the marker followed by Base64 of nonce, ciphertext and tag, and
 * Unprotect takes it apart in that order.
 */
#include "platform/data_protection.h"

#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

using Key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;
constexpr size_t kKeyFileBytes = 32;
constexpr std::string_view kContext = "korvel-data-protection:v1";

// sodium_init answers 1 when the library was already initialised, so only a negative result is a
// failure. The static runs it once, even with several threads.
base::Error sodiumReady() {
  static const int rc = sodium_init();
  if (rc < 0) return base::Error(kErrSodiumInit);
  return {};
}

// The machine's id binds the key to this installation. A system without one
// (some containers) still gets the per-user key file.
std::string machineId(const std::string& path) {
  for (const std::string& p : path.empty() ? std::vector<std::string>{"/etc/machine-id", "/var/lib/dbus/machine-id"}
                                           : std::vector<std::string>{path}) {
    auto r = base::ReadFile(p);
    if (r.ok()) {
      std::string id = r.value();
      while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
      // An empty id file counts as absent, so the next candidate is tried.
      if (!id.empty()) return id;
    }
  }
  // The empty id still goes into the key: if the machine gains an id later, values sealed before
  // no longer open.
  return "";
}

// Reads the key file, creating it when absent. Creation goes through link() so
// two first uses at the same time agree on one key.
base::Result<std::string> keyFileBytes(const std::string& dir, bool create) {
  std::string path = base::JoinPath(dir, kProtectionKeyFile);
  auto existing = base::ReadFile(path);
  if (existing.ok()) {
    // A key file of the wrong length is reported, not replaced: a fresh key could not open the
    // values sealed under the old one.
    if (existing->size() != kKeyFileBytes) return base::Errorf(kErrKeyDamagedFmt, path);
    return existing;
  }
  if (!existing.error().isNotFound() || !create) {
    return base::Errorf(kErrKeyReadFmt, existing.error());
  }
  RETURN_IF_ERROR(base::MkdirAll(dir, 0700));
  std::string fresh(kKeyFileBytes, '\0');
  randombytes_buf(fresh.data(), fresh.size());
  std::string tmp = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(randombytes_random());
  base::Error written = base::WriteFileAtomic(tmp, fresh, 0600);
  if (written) return base::Errorf(kErrKeyCreateFmt, written);
  // Unlike a rename, link() fails with EEXIST when the name is taken, so a key already in use is
  // never overwritten.
  int linked = ::link(tmp.c_str(), path.c_str());
  // Saved at once, because removing the temporary file may change errno.
  int linkErr = errno;
  base::IgnoreError(base::RemoveFile(tmp), "linked or not, the temporary name is done; a leftover holds no key in use");
  sodium_memzero(fresh.data(), fresh.size());
  if (linked != 0 && linkErr != EEXIST) {
    return base::Errorf(kErrKeyLinkFmt, path, std::strerror(linkErr));
  }
  // Reads back whichever key won, ours or another process's. With `create` false the recursion
  // ends after this one step.
  return keyFileBytes(dir, false);
}

base::Result<Key> deriveKey(const std::string& dir, const std::string& machineIdPath, bool create) {
  TRY(std::string secret, keyFileBytes(dir, create));
  std::string binding = std::string(kContext) + "\n" + machineId(machineIdPath) + "\n" + std::to_string(::getuid());
  Key key{};
  // Keyed BLAKE2b: the file's bytes are the hash key, the binding is the message. A change in
  // either gives another key.
  crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(binding.data()), binding.size(),
                     reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  sodium_memzero(secret.data(), secret.size());
  return key;
}

std::string toBase64(const std::vector<unsigned char>& bin) {
  // The encoded length counts the terminating NUL: 3 bytes need 5, and the resize below leaves 4
  // characters.
  std::string out(sodium_base64_encoded_len(bin.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bin.data(), bin.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool fromBase64(std::string_view text, std::vector<unsigned char>& bin) {
  // Base64 decodes to fewer bytes than it has characters, so the text's size is always room
  // enough.
  bin.assign(text.size(), 0);
  size_t len = 0;
  if (sodium_base642bin(bin.data(), bin.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return false;
  }
  bin.resize(len);
  return true;
}

}  // namespace

DataProtector::DataProtector(std::string keyDir) : DataProtector(std::move(keyDir), "") {}
DataProtector::DataProtector(std::string keyDir, std::string machineIdPath)
    : keyDir_(std::move(keyDir)), machineIdPath_(std::move(machineIdPath)) {}

bool DataProtector::IsProtected(std::string_view stored) {
  return stored.substr(0, kProtectedPrefix.size()) == kProtectedPrefix;
}

base::Result<std::string> DataProtector::Protect(std::string_view plain) const {
  RETURN_IF_ERROR(sodiumReady());
  TRY(Key key, deriveKey(keyDir_, machineIdPath_, true));
  // The nonce takes 24 bytes and the tag 16, so 5 plain bytes give 45.
  std::vector<unsigned char> sealed(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size() +
                                    crypto_aead_xchacha20poly1305_ietf_ABYTES);
  unsigned char* nonce = sealed.data();
  randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
  unsigned long long cipherLen = 0;
  // The marker is authenticated as additional data; Unprotect must pass the same bytes or the tag
  // check fails.
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &cipherLen,
                                             reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                             reinterpret_cast<const unsigned char*>(kProtectedPrefix.data()),
                                             kProtectedPrefix.size(), nullptr, nonce, key.data());
  sodium_memzero(key.data(), key.size());
  sealed.resize(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + cipherLen);
  return std::string(kProtectedPrefix) + toBase64(sealed);
}

base::Result<std::string> DataProtector::Unprotect(std::string_view stored) const {
  if (!IsProtected(stored)) return base::Error(kErrNotProtected);
  RETURN_IF_ERROR(sodiumReady());
  std::vector<unsigned char> sealed;
  // At least 40 bytes, the size of a sealed empty string; with fewer, the length subtractions
  // below would wrap around.
  if (!fromBase64(stored.substr(kProtectedPrefix.size()), sealed) ||
      sealed.size() < crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES) {
    return base::Error(kErrProtectedDamaged);
  }
  TRY(Key key, deriveKey(keyDir_, machineIdPath_, false));
  const unsigned char* nonce = sealed.data();
  const unsigned char* cipher = nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  size_t cipherLen = sealed.size() - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  std::string plain(cipherLen - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  unsigned long long plainLen = 0;
  int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
      reinterpret_cast<unsigned char*>(plain.data()), &plainLen, nullptr, cipher, cipherLen,
      reinterpret_cast<const unsigned char*>(kProtectedPrefix.data()), kProtectedPrefix.size(), nonce, key.data());
  sodium_memzero(key.data(), key.size());
  // A wrong key and altered data both fail the tag check and cannot be told apart here.
  if (rc != 0) {
    return base::Error(kErrProtectedForeign);
  }
  plain.resize(plainLen);
  return plain;
}

}  // namespace korvel::platform
