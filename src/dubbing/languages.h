// dubbing/languages.h: the target languages a dub can have, with the voice and
// speaking style used when the user leaves the voice on automatic. A code
// outside the table still works: it gets a neutral record built from the code.
#pragma once

#include <string>
#include <vector>

#include "base/json_fields.h"

namespace korvel::dubbing {

struct LanguageOption {
  std::string code;  // the language folder's name
  std::string name;  // in Spanish, the dub's label
  std::string native_name;
  std::string flag;
  std::string bcp47;
  std::string default_voice;
  std::string default_style;

  KORVEL_JSON_RECORD(LanguageOption);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("code", s.code);
    v("name", s.name);
    v("native_name", s.native_name);
    v("flag", s.flag);
    v("bcp47", s.bcp47);
    v("default_voice", s.default_voice);
    v("default_style", s.default_style);
  }
};

// A fresh copy of the table, in its order.
std::vector<LanguageOption> SupportedLanguages();
// The row of the normalised code, or the fallback record built from it.
LanguageOption FindLanguage(const std::string& code);

// The three-letter code (ISO 639-2/T) a video's sound track is tagged with:
// "en" → "eng", "pt-BR" → "por", "zh" → "zho"; a language of three letters
// is taken as it is; anything else is "und" (undetermined).
std::string Iso6392Code(const std::string& code);

}  // namespace korvel::dubbing
