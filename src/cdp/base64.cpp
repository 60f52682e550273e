/*
 * Decodes standard padded Base64 through libsodium; one character outside the alphabet, a line
 * break included, fails the whole text.
 */
#include "cdp/base64.h"

#include <sodium.h>

#include "cdp/texts.h"

namespace korvel::cdp {

base::Result<std::string> DecodeBase64(std::string_view text) {
  // Four characters give at most three bytes, and the extra three cover a short last group; the
  // real length is set after decoding.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return base::Error(kErrBadBase64);
  }
  out.resize(len);
  return out;
}

}  // namespace korvel::cdp
