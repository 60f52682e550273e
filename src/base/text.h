// base/text.h: UTF-8 text helpers (code points, Unicode case mapping), on utf8proc.
// Invalid bytes never throw: they are treated as U+FFFD.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::base {

// Leading and trailing white space removed (Unicode white space).
std::string TrimSpace(std::string_view s);
// Each text trimmed in place: how a record cleans its texts when it is read.
template <typename... S>
void TrimEach(S&... texts) {
  ((texts = TrimSpace(texts)), ...);
}
// Each text made only of white space emptied in place, the others kept as
// they are: a path of spaces names nothing, and a real name may end in one.
void ClearIfBlank(std::string& text);
template <typename... S>
void ClearEachIfBlank(S&... texts) {
  (ClearIfBlank(texts), ...);
}
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);
// The first code point in upper case, the rest unchanged.
std::string CapitalizeFirst(std::string_view s);
size_t RuneCount(std::string_view s);
// The first `n` code points (the whole text when shorter).
std::string TruncateRunes(std::string_view s, size_t n);
// The text split into code points, each as its UTF-8 bytes.
std::vector<std::string> SplitRunes(std::string_view s);
// Invalid UTF-8 sequences replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);
bool IsUnicodeSpace(char32_t c);
// White-space separated words.
std::vector<std::string> Fields(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// ASCII-only case folding for protocol words ("Intro" == "intro").
bool EqualFoldAscii(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace korvel::base
