// base/web_address.h: whether an address is on the web. The studio hands
// addresses to the desktop's browser and to the Autopilot's controlled
// browser; only http and https may reach them, so that a page, a typed field
// or a cloud answer can never make either open a local file (file:), run
// script (javascript:), show inline content (data:) or reach the browser's
// own pages (chrome:, about:, view-source:).
#pragma once

#include <string_view>

namespace korvel::base {

// True for an absolute address that begins with "http://" or "https://" as
// written here (lower case), names a host, and holds no control character,
// space or NUL anywhere. Callers trim the text first: surrounding spaces count
// against it.
bool IsWebAddress(std::string_view url);

}  // namespace korvel::base
