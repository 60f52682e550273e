// eduguide/local_builder.h: the guide built on this machine from the script
// alone, with fixed rules and text templates in Spanish and English (English
// only for the language "en" exactly). Used when the cloud is not asked or
// fails. Deterministic: the same script and settings give the same guide.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eduguide/guide.h"
#include "project/script.h"

namespace korvel::eduguide {

EduGuide buildLocalGuide(const std::string& language, const std::string& audience, int questionCount,
                         const project::Script& script, const GenerateRequest& request);

// The audience as words for the subtitle; the key is compared in lower case.
std::string audienceLabel(const std::string& audience, bool english);
// The advice for the step at `position` of `stepCount`; empty for none.
std::string deriveStepTip(const project::ScriptStep& segment, int position, int stepCount, bool english);
// At most 6 key terms, from the script's tags and then the step titles.
std::vector<GlossaryItem> buildLocalGlossary(const std::vector<GuideStep>& steps, bool english,
                                             const project::Script& script);
// At most `questionCount` review questions about the order of the steps, true
// or false statements and the glossary, numbered from 1.
std::vector<QuizQuestion> buildLocalQuiz(const std::string& title, const std::vector<GuideStep>& steps,
                                         const std::vector<GlossaryItem>& glossary, int questionCount, bool english);
// Four options for "which step is it": step `rightStep`'s title, other titles
// and fixed wrong actions, rotated; answers the options and the right position.
std::pair<std::vector<std::string>, int> buildStepOptions(const std::vector<GuideStep>& steps, int rightStep,
                                                          bool english);

// Trimmed and cut to at most `n` code points, ending in "…" when cut.
std::string truncateText(std::string_view text, int n);
// Trimmed, with the first character upper-cased.
std::string capitalizeFirst(std::string_view text);

}  // namespace korvel::eduguide
