/*
 * Swaps glossary terms for placeholders before a translation and puts them back afterwards. The
 * pairs recorded while protecting are what restoring works from, so they must be kept with the
 * text until its answer returns.
 */
#include "dubbing/glossary.h"

#include <fmt/format.h>

#include "base/text.h"

namespace korvel::dubbing {

std::vector<std::string> parseGlossaryTerms(const std::string& text) {
  std::vector<std::string> terms;
  if (base::TrimSpace(text).empty()) return terms;
  std::string piece;
  auto flush = [&] {
    std::string t = base::TrimSpace(piece);
    // The size is in bytes: a lone "é" in UTF-8 is two bytes and stays.
    if (t.size() > 1) terms.push_back(std::move(t));
    piece.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ';' || c == '\n')
      flush();
    else
      piece.push_back(c);
  }
  // The last piece has no separator after it; without this flush "Alfa,Beta" would lose "Beta".
  flush();
  return terms;
}

ProtectedText protectGlossary(const std::string& text, const std::vector<std::string>& terms) {
  ProtectedText out{text, {}};
  if (terms.empty() || base::TrimSpace(text).empty()) return out;
  for (size_t i = 0; i < terms.size(); ++i) {
    if (out.text.find(terms[i]) == std::string::npos) continue;
    // i is the index in terms, so numbers can skip: when just the third term occurs, its
    // placeholder is KRVTERM2X. The closing X keeps KRVTERM1X from matching the start of
    // KRVTERM10X.
    std::string placeholder = fmt::format("KRVTERM{}X", i);
    out.text = base::ReplaceAll(out.text, terms[i], placeholder);
    out.pairs.emplace_back(std::move(placeholder), terms[i]);
  }
  return out;
}

std::string restoreGlossary(const std::string& text, const GlossaryPairs& pairs) {
  std::string out = text;
  for (const auto& [placeholder, term] : pairs) {
    out = base::ReplaceAll(out, placeholder, term);
    out = base::ReplaceAll(out, base::ToLowerAscii(placeholder), term);
  }
  return out;
}

}  // namespace korvel::dubbing
