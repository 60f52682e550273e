/*
 * Prepares Errorf's format for fmt::sprintf: "%w" and "%v" become "%s". A "%%" pair is consumed
 * whole, so "%%w" stays as it is.
 */
#include "base/error.h"

namespace korvel::base::detail {

std::string wrapVerbs(std::string_view format) {
  std::string out;
  out.reserve(format.size());
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      char next = format[i + 1];
      out += '%';
      out += (next == 'w' || next == 'v') ? 's' : next;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

}  // namespace korvel::base::detail
