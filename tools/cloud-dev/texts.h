// texts.h: the development cloud's written answers: the educational guide and
// the translations (its own dubbing call and the two public-service stand-ins).
// A "translation" marks each text with its target language, "[pt] Abre el menú",
// so tests can tell translated texts from originals; empty texts stay empty.
#pragma once

#include <string>

#include "api/records.h"
#include "base/json.h"

namespace korvel::clouddev {

std::string MarkTranslated(const std::string& text, const std::string& target);

api::EduGuideResponse MakeGuide(const api::EduGuideRequest& req);
api::DubTranslateResponse TranslateDub(const api::DubTranslateRequest& req);

// The block separator the studio puts between texts of one batch.
inline constexpr const char* kBatchMarker = "@@@KRVSEP@@@";
// The answer of the web translation endpoint for the text `q`: sentences as
// [[["translated", "original", null, null, 10], ...], null, "sl"].
base::Json GoogleAnswer(const std::string& q, const std::string& sl, const std::string& tl);
// The answer of the memory service for one text and a "src|dst" pair.
base::Json MyMemoryAnswer(const std::string& q, const std::string& langpair);

}  // namespace korvel::clouddev
