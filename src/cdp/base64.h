// cdp/base64.h: the protocol carries binary data (screenshots, PDF pieces) as
// standard Base64.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace korvel::cdp {

base::Result<std::string> DecodeBase64(std::string_view text);

}  // namespace korvel::cdp
