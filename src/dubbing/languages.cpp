/*
 * Holds the target languages with their labels, voices and styles, and turns a language code into
 * a full record or a sound-track tag. Both lookups normalise the code with sanitizeLangCode and
 * then search a fixed list. A code that is not found gives a fallback value, not an error. Callers
 * receive copies, so they cannot change the shared table.
 */
#include "dubbing/languages.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "project/dub_folders.h"

namespace korvel::dubbing {

namespace {

// The rows are built on the first call and shared from then on. Values go to LanguageOption's
// fields by position, and as all of them are strings, reordering the fields without the rows would
// still compile and mix them up.
const std::vector<LanguageOption>& table() {
  static const std::vector<LanguageOption> rows = {
      {"en", "Inglés", "English", "\U0001F1FA\U0001F1F8", "en-US", "Aoede",
       "Clear, natural native English tutorial narrator"},
      {"pt", "Portugués", "Português (BR)", "\U0001F1E7\U0001F1F7", "pt-BR", "Puck",
       "Narração clara, natural e didática em português brasileiro"},
      {"fr", "Francés", "Français", "\U0001F1EB\U0001F1F7", "fr-FR", "Kore",
       "Narration claire, fluide et professionnelle en français"},
      {"de", "Alemán", "Deutsch", "\U0001F1E9\U0001F1EA", "de-DE", "Charon",
       "Klare, professionelle und verständliche Erklärung auf Deutsch"},
      {"it", "Italiano", "Italiano", "\U0001F1EE\U0001F1F9", "it-IT", "Aoede",
       "Narrazione chiara, naturale e coinvolgente in italiano"},
      {"es", "Español", "Español", "\U0001F1EA\U0001F1F8", "es-ES", "Aoede",
       "Narración clara, pausada y didáctica en español neutro"},
      {"ja", "Japonés", "日本語", "\U0001F1EF\U0001F1F5", "ja-JP", "Kore",
       "自然で分かりやすい丁寧な日本語ナレーション"},
      {"ko", "Coreano", "한국어", "\U0001F1F0\U0001F1F7", "ko-KR", "Kore",
       "자연스럽고 명확한 한국어 튜토리얼 내레이션"},
      {"zh", "Chino", "中文 · Mandarín", "\U0001F1E8\U0001F1F3", "zh-CN", "Aoede", "清晰、自然、专业的中文教学旁白"},
  };
  return rows;
}

}  // namespace

std::vector<LanguageOption> SupportedLanguages() { return table(); }

LanguageOption FindLanguage(const std::string& code) {
  const std::string c = project::sanitizeLangCode(code);
  // The whole code has to match: a normalised "pt-br" does not find the "pt" row and goes on to
  // the fallback.
  for (const auto& row : table()) {
    if (row.code == c) return row;
  }
  const std::string upper = base::ToUpper(c);
  // For "nl" both names become "NL" and bcp47 stays "nl".
  return {c, upper, upper, "\U0001F30D", c, "Aoede", "Clear, natural narrator"};
}

std::string Iso6392Code(const std::string& code) {
  static const std::pair<const char*, const char*> kCodes[] = {
      {"en", "eng"}, {"pt", "por"}, {"fr", "fra"}, {"de", "deu"}, {"it", "ita"}, {"es", "spa"}, {"ja", "jpn"},
      {"ko", "kor"}, {"zh", "zho"}, {"ca", "cat"}, {"nl", "nld"}, {"pl", "pol"}, {"ru", "rus"}, {"ar", "ara"},
      {"hi", "hin"}, {"tr", "tur"}, {"sv", "swe"}, {"uk", "ukr"}, {"eu", "eus"}, {"gl", "glg"},
  };
  // The language without its region: "pt-br" is Portuguese.
  const std::string full = project::sanitizeLangCode(code);
  // Without a hyphen find() gives npos, and substr then keeps the whole code.
  const std::string c = full.substr(0, full.find('-'));
  for (const auto& [two, three] : kCodes) {
    if (c == two) return three;
  }
  // Three lower-case letters pass without a check that the language exists: "fil" stays "fil",
  // while "f1l" ends as "und".
  if (c.size() == 3 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; })) return c;
  return "und";
}

}  // namespace korvel::dubbing
