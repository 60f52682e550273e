#include "base/web_address.h"

#include "base/text.h"

namespace korvel::base {

namespace {

// What the address names before its path, query or fragment.
std::string_view authorityOf(std::string_view rest) {
  const size_t end = rest.find_first_of("/?#\\");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  for (unsigned char c : url) {
    // Browsers drop tabs and line breaks inside addresses and cut at NUL:
    // an address holding them may not mean what it reads as.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::string_view rest;
  if (StartsWith(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWith(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  std::string_view authority = authorityOf(rest);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // The host is what remains before a port; an IPv6 host keeps its brackets.
  const size_t portColon = authority.rfind(':');
  std::string_view host = authority;
  if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
    host = authority.substr(0, portColon);
  }
  return !host.empty();
}

}  // namespace korvel::base
