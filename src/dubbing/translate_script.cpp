/*
 * Turns a script into a flat list of text blocks, has them translated, and reads the answers back
 * purely by position: title, description and tags first, then two blocks per step. Every stage
 * therefore has to keep blank blocks in place. The public-service path swaps glossary terms out
 * before sending and restores them afterwards, and falls back from one batch to single requests
 * when the batch fails. The cloud's answer skips the blocks and is matched to steps by id. Both
 * paths build segments with the same helper, so a blank translation leaves the script's own text.
 * Nothing is carried over between calls.
 */
#include "dubbing/translate_script.h"

#include <fmt/printf.h>

#include <chrono>
#include <unordered_map>

#include "base/text.h"
#include "dubbing/glossary.h"
#include "dubbing/public_translate.h"
#include "dubbing/texts.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {

// Waited after each successful single-block request in the fall-back; the batch and skipped blank
// blocks don't use it.
constexpr auto kBlockPause = std::chrono::milliseconds(80);

// Reading past the end gives an empty string, so a short answer reads as untranslated. The
// reference points into `blocks` and lives only as long as that vector.
const std::string& blockAt(const std::vector<std::string>& blocks, size_t i) {
  static const std::string empty;
  return i < blocks.size() ? blocks[i] : empty;
}

void report(const ProgressFunc& progress, const std::string& title, const std::string& detail, int percent) {
  if (progress) progress(title, detail, percent);
}

}  // namespace

std::string firstNonEmpty(std::initializer_list<std::string> texts) {
  for (const auto& t : texts) {
    // Trimmed before the test, so a translation of nothing but spaces falls through to the next
    // candidate.
    std::string trimmed = base::TrimSpace(t);
    if (!trimmed.empty()) return trimmed;
  }
  return "";
}

std::vector<std::string> TranslationBlocks(const project::Script& script) {
  std::vector<std::string> blocks = {base::TrimSpace(script.title), base::TrimSpace(script.description)};
  std::string tags;
  for (size_t i = 0; i < script.tags.size(); ++i) {
    if (i > 0) tags += ", ";
    tags += script.tags[i];
  }
  // Pushed even when there are no tags: without this blank block each step's texts would be read
  // one position off.
  blocks.push_back(tags);
  for (const auto& seg : script.segments) {
    blocks.push_back(base::TrimSpace(seg.narration));
    blocks.push_back(base::TrimSpace(seg.caption));
  }
  return blocks;
}

std::string buildDubContextHint(const std::string& glossary, const LanguageOption& language,
                                const project::Script& script) {
  std::string hint =
      fmt::sprintf("DUBBING TASK: Produce the complete tutorial script and on-screen captions naturally in %s (%s). ",
                   language.name, language.native_name);
  std::string terms = base::TrimSpace(glossary);
  if (!terms.empty()) hint += fmt::sprintf("Keep these brand/technical terms unchanged: %s. ", terms);
  // The analysis way also runs for a project with no usable script, and then the hint ends before
  // the reference steps. A step adds, for example, "[0.0s-4.5s] Abre el menú | ".
  if (!script.segments.empty()) {
    hint += "Adapt and translate these original reference steps keeping exact timing: ";
    for (const auto& seg : script.segments) {
      hint += fmt::sprintf("[%.1fs-%.1fs] %s | ", seg.start_sec, seg.end_sec, base::TrimSpace(seg.narration));
    }
  }
  return hint;
}

namespace {

// A step of the script with its translated texts; an empty translation keeps
// the original text.
DubSegment translatedSegment(const project::ScriptStep& seg, const std::string& narration, const std::string& caption) {
  DubSegment d;
  d.id = seg.id;
  d.start_sec = seg.start_sec;
  d.end_sec = seg.end_sec;
  d.original_narration = seg.narration;
  d.original_caption = seg.caption;
  // The text used is trimmed, while the original fields above keep the script's text exactly as it
  // stands.
  d.narration = firstNonEmpty({narration, seg.narration});
  d.caption = firstNonEmpty({caption, seg.caption});
  return d;
}

}  // namespace

std::vector<DubSegment> DubSegmentsFromBlocks(const project::Script& script, const std::vector<std::string>& blocks) {
  std::vector<DubSegment> out;
  for (size_t k = 0; k < script.segments.size(); ++k) {
    const auto& seg = script.segments[k];
    // With two steps there are 7 blocks, and the second step (k = 1) reads blocks 5 and 6.
    out.push_back(translatedSegment(seg, blockAt(blocks, 3 + 2 * k), blockAt(blocks, 4 + 2 * k)));
  }
  return out;
}

std::vector<DubSegment> DubSegmentsFromCloud(const project::Script& script, const api::DubTranslateResponse& answer) {
  std::unordered_map<int, const api::DubTranslatedSegment*> byId;
  // The map points into `answer.segments`, which must not change while the map is in use.
  for (const auto& seg : answer.segments) byId[seg.id] = &seg;  // a later duplicate wins
  std::vector<DubSegment> out;
  for (size_t i = 0; i < script.segments.size(); ++i) {
    const auto& seg = script.segments[i];
    const api::DubTranslatedSegment* match = nullptr;
    // The position is only a fall-back: if steps 10 and 20 come back numbered 1 and 2, neither id
    // is found and each step takes the text at its own index. A step with no match at all keeps
    // the script's text.
    if (auto it = byId.find(seg.id); it != byId.end())
      match = it->second;
    else if (i < answer.segments.size())
      match = &answer.segments[i];
    out.push_back(translatedSegment(seg, match ? match->narration : "", match ? match->caption : ""));
  }
  return out;
}

// All or nothing: one failed block in the fall-back fails the whole call, and no partly translated
// script is answered.
Result<NeuralTranslation> translateScriptNeural(const base::Context& ctx, const PublicTranslators& services,
                                                const std::string& source, const std::string& target,
                                                const std::string& glossary, const ProgressFunc& progress,
                                                const project::Script& script) {
  api::HttpClient http{std::chrono::seconds(kNeuralRequestLimitSec)};
  const std::vector<std::string> terms = parseGlossaryTerms(glossary);
  const LanguageOption lang = FindLanguage(target);

  // Runs parallel to `sent`: entry i holds the pairs needed to restore the terms of translated
  // block i.
  std::vector<ProtectedText> protectedBlocks;
  std::vector<std::string> sent;
  for (const auto& block : TranslationBlocks(script)) {
    protectedBlocks.push_back(protectGlossary(block, terms));
    sent.push_back(protectedBlocks.back().text);
  }

  report(progress, fmt::sprintf("Traduciendo a %s %s...", lang.flag, lang.name),
         fmt::sprintf("Traducido por lotes (%d segmentos)", static_cast<int>(script.segments.size())), 40);
  auto batch = translateGoogleBatch(ctx, http, services.google_base, source, target, sent);
  std::vector<std::string> translated;
  if (batch.ok()) {
    translated = std::move(batch).value();
  } else {
    // Checked before falling back, so a batch that ended because of a cancel is not followed by
    // single requests.
    if (ctx.Done()) return Error(kTranslationCanceled, base::ErrorKind::Canceled);
    const int count = static_cast<int>(sent.size());
    // Filled up front so that a skipped blank block still occupies its index.
    translated.assign(sent.size(), "");
    for (int i = 0; i < count; ++i) {
      if (ctx.Done()) return Error(kTranslationCanceled, base::ErrorKind::Canceled);
      if (base::TrimSpace(sent[i]).empty()) continue;
      // Moves from 40 towards 90 without reaching it: with 7 blocks, the fourth (i = 3) reports 40
      // + 21 = 61.
      report(progress, fmt::sprintf("Traduciendo a %s %s...", lang.flag, lang.name),
             fmt::sprintf("Bloque %d de %d", i + 1, count), 40 + static_cast<int>(double(i) / count * 50));
      auto one = translateMyMemoryOne(ctx, http, services.mymemory_base, source, target, sent[i]);
      if (!one.ok()) {
        // Both causes go in as plain text. A cancel during the request can also end here, which is
        // why the callers look at the context before this error.
        return Errorf("no se pudo traducir (Google: %s · MyMemory: %s)", batch.error().text(), one.error().text());
      }
      translated[i] = std::move(one).value();
      ctx.SleepFor(kBlockPause);
    }
  }
  // Terms go back while each block is still whole, because the pairs belong to a block and the
  // tags are split further down.
  for (size_t i = 0; i < translated.size() && i < protectedBlocks.size(); ++i) {
    translated[i] = base::TrimSpace(restoreGlossary(translated[i], protectedBlocks[i].pairs));
  }

  NeuralTranslation out;
  out.title = firstNonEmpty({blockAt(translated, 0), script.title});
  out.description = firstNonEmpty({blockAt(translated, 1), script.description});
  out.tags = script.tags;
  if (!base::TrimSpace(blockAt(translated, 2)).empty()) {
    std::vector<std::string> tags;
    std::string piece;
    // The added comma closes the last tag. "uno, dos,, tres" gives three tags, since empty pieces
    // are dropped.
    for (char c : blockAt(translated, 2) + ",") {
      if (c != ',') {
        piece.push_back(c);
        continue;
      }
      std::string t = base::TrimSpace(piece);
      if (!t.empty()) tags.push_back(std::move(t));
      piece.clear();
    }
    // A block of nothing but commas yields no tags, and the script's own stay.
    if (!tags.empty()) out.tags = std::move(tags);
  }
  out.segments = DubSegmentsFromBlocks(script, translated);
  return out;
}

}  // namespace korvel::dubbing
