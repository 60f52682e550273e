/*
 * Walks the raw header lines of an HTTP request head to check its form and to read its body
 * length. Both public functions pass a callback to eachHeader, which hands out untrimmed views
 * into the caller's buffer; the callback returns false to end the walk and leaves its verdict in
 * captured locals. Header names match without regard to ASCII case, and spaces around a name of
 * interest count against the head instead of being ignored.
 */
#include "platform/request_head.h"

#include <string>

namespace korvel::platform {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// Calls `line(name, value)` for each header line of `head` (past the request
// line, up to the empty one); stops when it answers false.
template <typename Line>
void eachHeader(std::string_view head, Line line) {
  size_t pos = head.find("\r\n");
  while (pos != std::string_view::npos) {
    size_t start = pos + 2;
    size_t end = head.find("\r\n", start);
    // An empty line ends the headers. A last line without CRLF also ends the walk, and is not
    // passed on.
    if (end == std::string_view::npos || end == start) return;
    std::string_view text = head.substr(start, end - start);
    size_t colon = text.find(':');
    // A line without a colon is passed whole as the name, so a bare "Host" still counts as a Host
    // header.
    std::string_view name = colon == std::string_view::npos ? text : text.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    if (!line(name, value)) return;
    pos = end;
  }
}

}  // namespace

bool HeadIsExact(std::string_view head, std::string_view host, std::string_view origin) {
  if (head.find('\0') != std::string_view::npos) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\r' && (i + 1 >= head.size() || head[i + 1] != '\n')) return false;
    if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')) return false;
  }
  int hosts = 0, origins = 0;
  bool exact = true;
  eachHeader(head, [&](std::string_view name, std::string_view value) {
    if (name.empty() || name[0] == ' ' || name[0] == '\t') return exact = false;  // obsolete folding
    // Only one space is dropped: "Host:  a" with two leaves " a", which does not match "a".
    if (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    const std::string_view bare = trimmed(name);
    const struct {
      const char* header;
      std::string_view want;
      int* count;
    } checked[] = {{"host", host, &hosts}, {"origin", origin, &origins}};
    for (const auto& c : checked) {
      if (!sameName(bare, c.header)) continue;
      ++*c.count;
      // For "Host : a" the trimmed name has 4 characters and the raw one 5, so the head is
      // refused.
      if (bare.size() != name.size() || (!c.want.empty() && value != c.want)) return exact = false;
    }
    return true;
  });
  return exact && hosts == 1 && origins <= 1;
}

long long AnnouncedBodyLength(std::string_view head) {
  long long length = 0;
  bool seen = false, readable = true;
  eachHeader(head, [&](std::string_view name, std::string_view value) {
    const std::string_view bare = trimmed(name);
    if (sameName(bare, "Transfer-Encoding")) return readable = false;
    if (!sameName(bare, "Content-Length")) return true;
    value = trimmed(value);
    // Eighteen digits at most keep the sum below 10^18, so it cannot overflow a long long. A
    // second length header is refused even when it repeats the same number.
    if (seen || bare.size() != name.size() || value.empty() || value.size() > 18) return readable = false;
    long long n = 0;
    for (char ch : value) {
      if (ch < '0' || ch > '9') return readable = false;
      n = n * 10 + (ch - '0');
    }
    seen = true;
    length = n;
    return true;
  });
  return readable ? length : -1;
}

}  // namespace korvel::platform
