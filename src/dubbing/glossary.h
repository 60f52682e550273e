// dubbing/glossary.h: keeping the user's brand and technical terms out of the
// public translation services. Each term is swapped for a placeholder the
// services leave alone ("KRVTERM0X"), and swapped back in the answer.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvel::dubbing {

// (placeholder, term), in term order.
using GlossaryPairs = std::vector<std::pair<std::string, std::string>>;

// Split at ",", ";" and line feeds; pieces trimmed, one-byte pieces dropped.
std::vector<std::string> parseGlossaryTerms(const std::string& text);

struct ProtectedText {
  std::string text;
  GlossaryPairs pairs;
};
// Every exact (case-sensitive) occurrence of term i becomes "KRVTERM<i>X".
ProtectedText protectGlossary(const std::string& text, const std::vector<std::string>& terms);
// Placeholders, as sent or in lower case, back to their terms.
std::string restoreGlossary(const std::string& text, const GlossaryPairs& pairs);

}  // namespace korvel::dubbing
