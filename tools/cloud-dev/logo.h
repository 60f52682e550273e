// logo.h: the tenant logo the development cloud serves: a small PNG drawn in
// code (a violet tile with a white "K"), so the brand kit sync downloads a real image.
#pragma once

#include <string>

namespace korvel::clouddev {

std::string LogoPng();

}  // namespace korvel::clouddev
