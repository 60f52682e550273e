// dubbing/translate_script.h: turning a script into a dub's texts with the
// public translation services: the script laid out as translation blocks, the
// glossary protected per block, one batch request with a per-block fall-back,
// and the blocks read back into a title, description, tags and dub segments.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "api/records.h"
#include "base/context.h"
#include "base/result.h"
#include "dubbing/dub_records.h"
#include "dubbing/languages.h"
#include "dubbing/service.h"
#include "project/script.h"

namespace korvel::dubbing {

inline constexpr int kNeuralRequestLimitSec = 25;

// The first text that is not blank, trimmed; "" when all are blank.
std::string firstNonEmpty(std::initializer_list<std::string> texts);

// Title, description, tags joined by ", ", then each segment's narration and
// caption (all trimmed): 3 + 2n blocks for n segments.
std::vector<std::string> TranslationBlocks(const project::Script& script);

// The analysis hint that asks the cloud to write the script in `language`.
std::string buildDubContextHint(const std::string& glossary, const LanguageOption& language,
                                const project::Script& script);

struct NeuralTranslation {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<DubSegment> segments;
};

// The script translated block by block, glossary terms kept as typed.
base::Result<NeuralTranslation> translateScriptNeural(const base::Context& ctx, const PublicTranslators& services,
                                                      const std::string& source, const std::string& target,
                                                      const std::string& glossary, const ProgressFunc& progress,
                                                      const project::Script& script);

// One dub segment per script step; step k's texts are blocks 3 + 2k and 4 + 2k
// (a blank or missing block keeps the script's text).
std::vector<DubSegment> DubSegmentsFromBlocks(const project::Script& script, const std::vector<std::string>& blocks);

// One dub segment per script step from the cloud's answer: the answer's step
// with the same id (a later duplicate wins), else the one at the same position.
std::vector<DubSegment> DubSegmentsFromCloud(const project::Script& script, const api::DubTranslateResponse& answer);

}  // namespace korvel::dubbing
