// eduguide/html_render.h: the exported pages. The illustrated guide is one
// self-contained document (screenshots embedded as data URIs) that also feeds
// the PDF; the quiz page grades itself in the browser. Every text from the
// guide or the request is escaped before it reaches either page.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "eduguide/guide.h"

namespace korvel::eduguide {

inline constexpr const char* kDefaultAccent = "#2563eb";

// The accent colour both pages use: "#rgb" or "#rrggbb" as given (spaces
// trimmed), anything else kDefaultAccent. It lands inside a style sheet, where
// escaping alone would still let a rule or an address through.
std::string AccentOrDefault(const std::string& accent);

std::string renderGuideHTML(bool includeQuiz, bool includeAnswers, const std::string& accentColor,
                            const EduGuide& guide);
std::string renderInteractiveQuizHTML(const std::string& accentColor, const EduGuide& guide);
// "data:<type>;base64,<bytes>" of an image file; empty when there is no usable image.
std::string readImageAsDataURI(const std::string& path);

// "&", "'", "<", ">" and '"' as character references.
std::string EscapeHTML(std::string_view text);
// The letter of an option: "A" to "F", then its 1-based number.
std::string OptionLabel(int index);
// JSON placed inside a script element: "</" written "<\/" so no text can end it.
std::string ScriptSafeJSON(const base::Json& value);
// The content of "quiz_educativo.json".
base::Json QuizDocument(const EduGuide& guide);

}  // namespace korvel::eduguide
