// The four ways of making a dub's texts against the development cloud, each one
// reached by making the ways before it fail.
#include <thread>

#include "base/files.h"
#include "dub_fixture.h"
#include "dubbing/texts.h"

namespace korvel::dubbing::testing {
namespace {

// The same strings serve to queue faults and to filter the request log. The two public services'
// paths arrive at the development server as well, because the fixture gives its address for both.
constexpr const char* kCloudTranslate = "/api/studio/dub/translate";
constexpr const char* kGoogle = "/translate_a/single";
constexpr const char* kMyMemory = "/get";
constexpr const char* kAnalyze = "/api/studio/analyze";

class TranslateWaysTest : public DubCloudTest {
 protected:
  TranslateRequest request(const std::string& target) {
    TranslateRequest req;
    req.project_dir = project();
    req.source_language = "es";
    req.target_language = target;
    // Two terms separated by a semicolon; the tests check that both come through a translation
    // unchanged.
    req.glossary_hint = "Panel Pro; API";
    return req;
  }
  // Runs with a context that is never cancelled and records progress; the cancellation tests call
  // the service directly with their own context.
  base::Result<DubProject> translate(const std::string& target) {
    return service_->Translate(base::Context::Background(), request(target), recorder());
  }
};

TEST_F(TranslateWaysTest, CloudTranslatesFirst) {
  writeScript();
  auto dub = translate("pt");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->source, "ai_translate");
  // The "[pt] " mark is added by the server's translation, so it proves that a text was really
  // translated and into which language.
  EXPECT_EQ(dub->title, "[pt] Crear un informe");
  EXPECT_EQ(dub->segments[0].narration, "[pt] Abre el Panel Pro y pulsa Nuevo");
  EXPECT_EQ(dub->segments[0].original_narration, "Abre el Panel Pro y pulsa Nuevo");
  EXPECT_EQ(dub->tokens_used, 40);
  EXPECT_EQ(dub->voice_id, "Puck");
  auto sent = requestsTo(kCloudTranslate);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["body"]["glossary_hint"], "Panel Pro; API");
  EXPECT_EQ(sent[0]["body"]["preserve_timing"], true);
  // An empty log for the next way shows that the order is kept and that no later way runs after a
  // success.
  EXPECT_TRUE(requestsTo(kGoogle).empty());
  auto saved = service_->LoadDub(project(), "pt");
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->source, "ai_translate");
  EXPECT_EQ(progress_.back().title, "¡Traducción lista!");
}

TEST_F(TranslateWaysTest, PublicBatchWhenTheCloudFailsWithTermsProtected) {
  writeScript();
  // One queued failure is enough to move the job on to the public batch.
  fault(kCloudTranslate, 500);
  auto dub = translate("zh");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->source, "auto_translate");
  // The dub is asked for in "zh", but the public service gets "zh-CN", hence the mark in the text.
  EXPECT_EQ(dub->segments[0].narration, "[zh-CN] Abre el Panel Pro y pulsa Nuevo");
  EXPECT_EQ(dub->segments[1].narration, "[zh-CN] Guarda el informe con la API");
  EXPECT_EQ(dub->tags, (std::vector<std::string>{"[zh-CN] informes"}));
  auto sent = requestsTo(kGoogle);
  // Title, description, tag and both steps travel together in a single request.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["tl"], "zh-CN");
  EXPECT_EQ(sent[0]["params"]["sl"], "es");
  // The term leaves as a placeholder and is put back afterwards, as the narration above shows. The
  // body is form-encoded, with a space written as a plus, so "Panel+Pro" is how an unprotected
  // term would appear.
  EXPECT_NE(sent[0]["body"].get<std::string>().find("KRVTERM0X"), std::string::npos);
  EXPECT_EQ(sent[0]["body"].get<std::string>().find("Panel+Pro"), std::string::npos);
  EXPECT_TRUE(requestsTo(kMyMemory).empty());
}

TEST_F(TranslateWaysTest, PerBlockFallBackWhenTheBatchFails) {
  writeScript();
  fault(kCloudTranslate, 500);
  fault(kGoogle, 503);
  auto dub = translate("fr");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->source, "auto_translate");
  EXPECT_EQ(dub->segments[0].caption, "[fr] Abre el Panel Pro");
  EXPECT_EQ(dub->segments[1].narration, "[fr] Guarda el informe con la API");
  // 3 + 2×2 blocks, all non-blank, one request each with the pair unescaped.
  auto sent = requestsTo(kMyMemory);
  // The three are the title, the description and the one tag; each of the two steps adds its
  // narration and its caption, giving 3 + 4 = 7.
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent[0]["params"]["langpair"], "es|fr");
  EXPECT_EQ(sent[0]["headers"]["User-Agent"], "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
  bool sawBlock = false;
  // The last block has index 6, and integer division gives 40 + 300 / 7 = 40 + 42 = 82 percent.
  for (const auto& p : progress_) sawBlock |= p.detail == "Bloque 7 de 7" && p.percent == 40 + 6 * 50 / 7;
  EXPECT_TRUE(sawBlock);
}

TEST_F(TranslateWaysTest, AnalysisWhenBothTranslationsFailThenAManualDraft) {
  writeScript();
  writeRecording(3);
  fault(kCloudTranslate, 500);
  // Two failures each, because the public ways are tried twice: first on the Spanish script, then
  // on the English texts of the analysis.
  fault(kGoogle, 500, 2);
  fault(kMyMemory, 500, 2);
  auto dub = translate("pt");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  // Analysed in English; the further translation failed, so the texts stay English.
  EXPECT_EQ(dub->source, "ai_analyze");
  EXPECT_TRUE(base::PathExists(file("proxy_ai.mp4")));
  auto analysed = requestsTo(kAnalyze);
  ASSERT_EQ(analysed.size(), 1u);
  std::string language, hint;
  // The analysis request is multipart, so its fields are found by part name rather than by key.
  for (const auto& part : analysed[0]["parts"]) {
    auto text = part.find("text");  // file parts carry none
    if (text == part.end() || !text->is_string()) continue;
    if (part["name"] == "language") language = *text;
    if (part["name"] == "context_hint") hint = *text;
  }
  EXPECT_EQ(language, "en");
  // The target language reaches the analysis through this hint, while the language field itself
  // stays "en". Only the start is compared, leaving the rest of the hint free.
  EXPECT_EQ(hint.rfind("DUBBING TASK: Produce the complete tutorial script and on-screen captions naturally in "
                       "Portugués (Português (BR)). Keep these brand/technical terms unchanged: Panel Pro; API. ",
                       0),
            0u)
      << hint;
  ASSERT_FALSE(dub->segments.empty());
  // The script's Spanish text is kept as the original beside the analysed narration.
  EXPECT_EQ(dub->segments[0].original_narration, "Abre el Panel Pro y pulsa Nuevo");
  EXPECT_GT(dub->tokens_used, 0);

  // With the analysis failing too, the script still ends as a draft.
  fault(kCloudTranslate, 500);
  fault(kGoogle, 500);
  fault(kMyMemory, 500);
  fault(kAnalyze, 500);
  auto draft = translate("pt");
  ASSERT_TRUE(draft.ok()) << draft.error().text();
  EXPECT_EQ(draft->source, "manual");
  // A manual draft carries the script's own Spanish text as narration, to be edited by hand.
  EXPECT_EQ(draft->segments[1].narration, "Guarda el informe con la API");
  // The draft replaces the dub that the first half of the test saved for the same language.
  EXPECT_EQ(service_->LoadDub(project(), "pt")->source, "manual");
}

TEST_F(TranslateWaysTest, WithoutScriptTheRecordingIsAnalysedAndTranslated) {
  writeRecording(3);
  auto dub = translate("pt");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  // The analysis gives English texts, which the public batch then turns into Portuguese; the
  // source names that last step.
  EXPECT_EQ(dub->source, "auto_translate");
  ASSERT_FALSE(dub->segments.empty());
  EXPECT_EQ(dub->segments[0].narration.rfind("[pt] ", 0), 0u) << dub->segments[0].narration;
  EXPECT_FALSE(dub->segments[0].original_narration.empty());  // the analysed English text
  EXPECT_EQ(progress_.back().title, "¡Guion multiidioma listo!");
  EXPECT_TRUE(requestsTo(kCloudTranslate).empty());

  // English needs no further translation.
  auto en = translate("en");
  ASSERT_TRUE(en.ok()) << en.error().text();
  EXPECT_EQ(en->source, "ai_analyze");
}

TEST_F(TranslateWaysTest, WithoutScriptOrCloudTheMessageAsksForOne) {
  writeRecording(2);
  // Clearing the address and token disconnects the client, so the recording cannot be analysed,
  // and without a script there is no text for a draft either.
  client_->Configure("", "");
  auto dub = translate("pt");
  EXPECT_EQ(dub.error().text(), kNoScriptForDub);
}

TEST_F(TranslateWaysTest, CancellingAStalledTranslation) {
  writeScript();
  // The server holds the answer for 15 s, so a finish under 10 s proves that the cancel broke off
  // the wait instead of being noticed after it.
  fault(kCloudTranslate, 0, 1, 15000);
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  std::thread canceller([&, c = cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    c();
  });
  auto started = std::chrono::steady_clock::now();
  auto dub = service_->Translate(ctx, request("de"));
  canceller.join();
  EXPECT_EQ(dub.error().text(), kTranslationCanceled);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  // A cancelled job must not fall through to the next way and save its result.
  EXPECT_FALSE(base::PathExists(file("dubs/de/dub_script.json")));
}

TEST_F(TranslateWaysTest, CancellingDuringTheAnalysisLeavesNoDraft) {
  // The user stopped the job: no way after the one running may save a dub.
  writeScript();
  writeRecording(3);
  fault(kCloudTranslate, 500);
  fault(kGoogle, 500);
  fault(kMyMemory, 500);
  // The first three ways fail at once and the analysis stalls, so the cancel hits the last way
  // before the manual draft.
  fault(kAnalyze, 0, 1, 15000);
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  std::thread canceller;
  ProgressFunc atAnalysis = [&, c = cancel](const std::string& title, const std::string&, int) {
    // The title tells when the analysis begins; the joinable check keeps later events from
    // starting a second thread.
    if (canceller.joinable() || title.rfind("Generando doblaje IA en", 0) != 0) return;
    canceller = std::thread([c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      c();
    });
  };
  auto dub = service_->Translate(ctx, request("pt"), atAnalysis);
  // Confirms that the analysis was reached; calling join on a thread that never started would
  // throw. The message shows what happened instead.
  ASSERT_TRUE(canceller.joinable()) << (dub.ok() ? dub->source : dub.error().text());
  canceller.join();
  // If a dub was made after all, its source is compared, so the failure names the way that made
  // it.
  EXPECT_EQ(dub.ok() ? dub->source : dub.error().text(), kDubbingCanceled);
  EXPECT_TRUE(!dub.ok() && dub.error().isCanceled());
  EXPECT_FALSE(base::PathExists(file("dubs/pt/dub_script.json")));
}

}  // namespace
}  // namespace korvel::dubbing::testing
