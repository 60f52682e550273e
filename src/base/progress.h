// base/progress.h: the progress callback every long operation takes: a title,
// a detail text and a whole percentage 0 to 100. It may be empty.
#pragma once

#include <functional>
#include <string>

namespace korvel::base {

using ProgressFunc = std::function<void(const std::string& title, const std::string& detail, int percent)>;

}  // namespace korvel::base
