/*
 * Walks UTF-8 text one code point at a time and builds the trimming, case, counting and splitting
 * helpers on that walk. They share decodeAt, which moves a byte index forward and turns a
 * malformed byte into U+FFFD. Helpers that go through mapRunes re-encode what they read, so
 * malformed bytes come out replaced, while those that only cut by index return the original bytes.
 * The ASCII helpers, the prefix and suffix tests and ReplaceAll work on plain bytes and never
 * decode.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <cctype>

namespace korvel::base {
namespace {

// Decodes one code point at `i`; invalid bytes give U+FFFD and advance one byte.
char32_t decodeAt(std::string_view s, size_t& i) {
  utf8proc_int32_t cp = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  // The one-byte step keeps the callers' loops moving: without it a malformed byte would hold the
  // index in place forever. Callers make sure `i` is below the size first.
  if (n <= 0) {
    i += 1;
    return 0xFFFD;
  }
  i += static_cast<size_t>(n);
  return static_cast<char32_t>(cp);
}

void encode(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

template <typename F>
std::string mapRunes(std::string_view s, F f) {
  std::string out;
  // Only a first guess at the size: a replaced byte grows from one to three, and a case mapping
  // may change the length too.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) encode(out, f(decodeAt(s, i)));
  return out;
}

}  // namespace

bool IsUnicodeSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
      return true;
    default:
      break;
  }
  auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}

std::string TrimSpace(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    size_t i = start;
    if (!IsUnicodeSpace(decodeAt(s, i))) break;
    start = i;
  }
  // `end` follows the last code point that is not white space, so inner spaces survive. For " a b
  // " start is 1, end moves to 2 and then 4, and the three bytes "a b" are returned. Blank text
  // leaves end equal to start, giving an empty string.
  size_t end = start;
  for (size_t i = start; i < s.size();) {
    char32_t c = decodeAt(s, i);
    if (!IsUnicodeSpace(c)) end = i;
  }
  return std::string(s.substr(start, end - start));
}

void ClearIfBlank(std::string& text) {
  if (TrimSpace(text).empty()) text.clear();
}

std::string ToLower(std::string_view s) {
  return mapRunes(s,
                  [](char32_t c) { return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))); });
}

std::string ToUpper(std::string_view s) {
  return mapRunes(s,
                  [](char32_t c) { return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c))); });
}

std::string CapitalizeFirst(std::string_view s) {
  if (s.empty()) return "";
  size_t i = 0;
  char32_t first = decodeAt(s, i);
  std::string out;
  encode(out, static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(first))));
  // The rest is copied as bytes from where the first code point ended, so malformed bytes there
  // stay as they are.
  out.append(s.substr(i));
  return out;
}

size_t RuneCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) decodeAt(s, i);
  return n;
}

std::string TruncateRunes(std::string_view s, size_t n) {
  size_t i = 0;
  // Stops on a code point boundary, never inside one: "añb" cut to 2 gives i = 3, the bytes of
  // "añ".
  for (size_t k = 0; k < n && i < s.size(); ++k) decodeAt(s, i);
  return std::string(s.substr(0, i));
}

std::vector<std::string> SplitRunes(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    decodeAt(s, i);
    out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

std::string SanitizeUtf8(std::string_view s) {
  return mapRunes(s, [](char32_t c) { return c; });
}

std::vector<std::string> Fields(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t c = decodeAt(s, i);
    if (IsUnicodeSpace(c)) {
      // The test for an empty word makes a run of spaces count as one separator. The clear that
      // follows puts the moved-from string back in a known state.
      if (!cur.empty()) out.push_back(std::move(cur));
      cur.clear();
    } else {
      cur.append(s.substr(start, i - start));
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // above 0x7F can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualFoldAscii(std::string_view a, std::string_view b) { return ToLowerAscii(a) == ToLowerAscii(b); }

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern is found at every position without advancing, so the loop below would never
  // end.
  if (from.empty()) return std::string(s);
  std::string out;
  size_t i = 0;
  for (;;) {
    size_t j = s.find(from, i);
    if (j == std::string_view::npos) break;
    out.append(s.substr(i, j - i));
    out.append(to);
    // Resumes after the match in the source, so inserted text is not searched again: "aaa" with
    // "aa" replaced by "b" gives "ba".
    i = j + from.size();
  }
  out.append(s.substr(i));
  return out;
}

}  // namespace korvel::base
