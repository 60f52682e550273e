// The translation helpers: glossary protection, blocks, the public services'
// requests and answers, and the ways of Translate that need no network.
#include <gtest/gtest.h>

#include "api/http_client.h"
#include "base/files.h"
#include "base/json.h"
#include "dubbing/glossary.h"
#include "dubbing/public_translate.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "dubbing/translate_script.h"
#include "support/decoded.h"
#include "support/test_support.h"

namespace korvel::dubbing {
namespace {

using korvel::testing::TempDir;
using korvel::testing::WriteFile;

// Nothing listens here: a request sent to it fails at once.
constexpr const char* kNowhere = "http://127.0.0.1:1";

// Ids run 10, 20, 30, 40, so no id can be mistaken for a position. The spaces before the title and
// narrations show which results are trimmed, and step 2 has no caption, to test the empty case.
project::Script fourStepScript() {
  project::Script s;
  s.title = " Crear un informe ";
  s.description = "Paso a paso";
  s.tags = {"informes", "Panel Pro"};
  for (int i = 1; i <= 4; ++i) {
    project::ScriptStep seg;
    seg.id = i * 10;
    seg.start_sec = i - 1;
    seg.end_sec = i;
    seg.narration = " Abre el Panel Pro " + std::to_string(i);
    seg.caption = i == 2 ? "" : "Paso " + std::to_string(i);
    s.segments.push_back(seg);
  }
  return s;
}

TEST(Glossary, TermsPlaceholdersAndRestoring) {
  // Terms are split at semicolons and commas and then trimmed; the single character "x" is too
  // short to be a term and is dropped.
  const auto terms = parseGlossaryTerms("Panel Pro; API, x\n");
  EXPECT_EQ(terms, (std::vector<std::string>{"Panel Pro", "API"}));
  EXPECT_TRUE(parseGlossaryTerms("  \n").empty());

  // The number in a placeholder is the term's index in the list: "Panel Pro" is 0 and "API" is 1.
  auto p = protectGlossary("Abrir Panel Pro y la API", terms);
  EXPECT_EQ(p.text, "Abrir KRVTERM0X y la KRVTERM1X");
  ASSERT_EQ(p.pairs.size(), 2u);
  // A translator may lowercase a placeholder, so that form is restored too. Mixed case, as in the
  // next check, is left as it stands.
  EXPECT_EQ(restoreGlossary("Open KRVTERM0X and the krvterm1x", p.pairs), "Open Panel Pro and the API");
  EXPECT_EQ(restoreGlossary("the KrvTerm1X", p.pairs), "the KrvTerm1X");

  // Case-sensitive: "api" is not the term "API"; a term not in the text takes no pair
  // but keeps its position number.
  auto lower = protectGlossary("la api", terms);
  EXPECT_EQ(lower.text, "la api");
  EXPECT_TRUE(lower.pairs.empty());
  auto second = protectGlossary("usa la API", terms);
  EXPECT_EQ(second.text, "usa la KRVTERM1X");
  EXPECT_EQ(protectGlossary("   ", terms).text, "   ");
}

TEST(TranslationBlocks, ThreePlusTwoPerSegment) {
  auto blocks = TranslationBlocks(fourStepScript());
  // Title, description and tags come first, then narration and caption for each step: 3 + 2 * 4 =
  // 11. Step i, counted from 0, has its narration at 3 + 2i and its caption at 4 + 2i, so step 2
  // uses blocks 5 and 6.
  ASSERT_EQ(blocks.size(), 11u);
  EXPECT_EQ(blocks[0], "Crear un informe");
  EXPECT_EQ(blocks[2], "informes, Panel Pro");
  EXPECT_EQ(blocks[3], "Abre el Panel Pro 1");
  EXPECT_EQ(blocks[6], "");  // step 2's empty caption keeps its place
  EXPECT_EQ(blocks[10], "Paso 4");

  // An empty translated caption falls back to the script's (empty) caption.
  blocks[5] = "Open the Panel Pro 2";
  auto segs = DubSegmentsFromBlocks(fourStepScript(), blocks);
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[1].id, 20);
  EXPECT_EQ(segs[1].narration, "Open the Panel Pro 2");
  EXPECT_EQ(segs[1].caption, "");
  // The blocks are trimmed, but the original text is taken from the script with its leading space.
  EXPECT_EQ(segs[1].original_narration, " Abre el Panel Pro 2");
}

TEST(CloudSegments, MatchedByIdThenByPosition) {
  project::Script script = fourStepScript();  // ids 10, 20, 30, 40
  api::DubTranslateResponse answer;
  // Id 30 comes twice and 99 belongs to no step. Steps 10 and 20 find no id and take entries 0 and
  // 1, even though entry 0 carries another step's id; step 30 takes the last entry with its id;
  // step 40 would need entry 3 of three and keeps the script's text.
  answer.segments = {{30, "first 30", "c30"}, {99, "unknown id", ""}, {30, " later 30 ", ""}};
  auto segs = DubSegmentsFromCloud(script, answer);
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[0].narration, "first 30");  // id 10 unknown: position 0
  EXPECT_EQ(segs[1].narration, "unknown id");  // position 1
  EXPECT_EQ(segs[1].caption, "");  // blank in both: the script's empty caption
  EXPECT_EQ(segs[2].narration, "later 30");  // by id, the later duplicate
  EXPECT_EQ(segs[2].caption, "Paso 3");  // blank translation keeps the script's text
  EXPECT_EQ(segs[3].narration, "Abre el Panel Pro 4");  // nothing at position 3
  EXPECT_EQ(segs[3].id, 40);
  // The narration kept from the script is trimmed, the original beside it is not.
  EXPECT_EQ(segs[3].original_narration, " Abre el Panel Pro 4");
}

TEST(FirstNonEmpty, TrimsAndSkipsBlanks) {
  EXPECT_EQ(firstNonEmpty({"  ", "\n b \n", "c"}), "b");
  EXPECT_EQ(firstNonEmpty({"", " "}), "");
}

TEST(ProviderLangCode, ChineseIsSentWithItsRegion) {
  EXPECT_EQ(providerLangCode("zh"), "zh-CN");
  // Other codes are only sanitised, without a region being added.
  EXPECT_EQ(providerLangCode(" PT "), "pt");
  auto google = GoogleBatchRequest("http://h", "es", "zh", {"a"});
  EXPECT_EQ(google.url, "http://h/translate_a/single?client=gtx&sl=es&tl=zh-CN&dt=t");
  auto mm = MyMemoryRequest("http://h", "es", "zh", "Hola mundo & más");
  // The text travels in the query string, so its "&" must become %26 or it would start a new
  // parameter. The bar between the two languages is sent unescaped.
  EXPECT_EQ(mm.url, "http://h/get?q=Hola+mundo+%26+m%C3%A1s&langpair=es|zh-CN");
}

TEST(GoogleBatch, RequestCarriesTheJoinedBlocks) {
  auto req = GoogleBatchRequest("http://h", "es", "en", {"Hola", "", "a:b"});
  EXPECT_EQ(req.method, "POST");
  // Decoded, the blocks are joined by a line break, @@@KRVSEP@@@ and another line break. The empty
  // middle block leaves two separators in a row, which keeps the number of pieces at three.
  EXPECT_EQ(req.body, "q=Hola%0A%40%40%40KRVSEP%40%40%40%0A%0A%40%40%40KRVSEP%40%40%40%0Aa%3Ab");
  EXPECT_EQ(req.headers, (api::Headers{{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                                       {"User-Agent",
                                        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                        "Gecko) Chrome/126.0.0.0 Safari/537.36"}}));
  EXPECT_EQ(req.max_body_bytes, 524288);
}

TEST(GoogleBatch, AnswersAreJoinedNormalisedAndCounted) {
  const char* ok =
      R"([[["Hello\n@@@ KRVSEP @@@\n",null],[7],["","x"],["Bye @@@krvsep@@@ ",null],[" end",1]],null,"es"])";
  // The first string of each row is joined before splitting; the rows [7] and ["","x"] add
  // nothing. Separators are recognised with inner spaces or in lower case, and the pieces are
  // trimmed, giving three for the three expected.
  auto pieces = ParseGoogleBatchAnswer(200, ok, 3);
  ASSERT_TRUE(pieces.ok()) << pieces.error().text();
  EXPECT_EQ(*pieces, (std::vector<std::string>{"Hello", "Bye", "end"}));

  // Nine times "b" with a separator and a last "b" make ten pieces, one short of the eleven the
  // loop below asks for. A wrong count has to be an error, since blocks are matched to steps by
  // position alone.
  std::string ten = "[[[\"";
  for (int i = 0; i < 9; ++i) ten += "b@@@KRVSEP@@@";
  ten += "b\"]]]";
  const struct {
    int status;
    std::string body;
    const char* error;
  } cases[] = {
      {429, "[]", "google translate HTTP 429"},
      {200, "[]", "respuesta vacía de google translate"},
      {200, "[\"x\"]", "formato inesperado de google translate"},
      {200, "[[[\"  \"],[1]]]", "traducción vacía"},
      {200, ten, "desajuste de bloques traducidos (10 vs 11)"},
  };
  // The HTTP status is judged before the body: "[]" with 429 reports the status, and with 200 the
  // empty answer. Only the last case gets as far as the count.
  for (const auto& c : cases) EXPECT_EQ(ParseGoogleBatchAnswer(c.status, c.body, 11).error().text(), c.error);
  // Text that is not JSON and JSON that is not an array must both fail; their messages are left
  // open.
  EXPECT_FALSE(ParseGoogleBatchAnswer(200, "<html>", 1).ok());
  EXPECT_FALSE(ParseGoogleBatchAnswer(200, "{}", 1).ok());
}

TEST(MyMemory, AnswersAndTheirFailures) {
  auto req = MyMemoryRequest("http://h", "es", "en", "x");
  EXPECT_EQ(req.headers, (api::Headers{{"User-Agent", "Mozilla/5.0 (Windows NT 10.0; Win64; x64)"}}));
  EXPECT_EQ(req.max_body_bytes, 131072);
  // The service's answer is trimmed before it is returned.
  EXPECT_EQ(*ParseMyMemoryAnswer(200, R"({"responseStatus":200,"responseData":{"translatedText":" Hi "}})"), "Hi");
  // The body has a status of its own. In the second case HTTP says 200 but the body says 403, and
  // its "LIMIT" text must not pass for a translation.
  const struct {
    int status;
    const char* body;
    const char* error;
  } cases[] = {
      {500, "{}", "mymemory HTTP 500"},
      {200, R"({"responseStatus":403,"responseData":{"translatedText":"LIMIT"}})", "mymemory status 403"},
      {200, R"({"responseStatus":200,"responseData":{"translatedText":"  "}})", "mymemory devolvió traducción vacía"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMyMemoryAnswer(c.status, c.body).error().text(), c.error);
  // The inner status must be a number; "200" as a string is not accepted in its place.
  EXPECT_FALSE(ParseMyMemoryAnswer(200, R"({"responseStatus":"200"})").ok());
  EXPECT_FALSE(ParseMyMemoryAnswer(200, "nope").ok());
}

TEST(PublicServices, SameLanguageAndEmptyInputAnswerWithoutARequest) {
  api::HttpClient http{std::chrono::seconds(2)};
  auto ctx = base::Context::Background();
  // kNowhere refuses every connection, so a good result shows that no request was made. The
  // languages are compared after normalising ("zh" and "ZH"), and the blocks come back untouched,
  // with the space after "a".
  auto same = translateGoogleBatch(ctx, http, kNowhere, "zh", "ZH", {"a ", "b"});
  ASSERT_TRUE(same.ok()) << same.error().text();
  EXPECT_EQ(*same, (std::vector<std::string>{"a ", "b"}));
  EXPECT_TRUE(translateGoogleBatch(ctx, http, kNowhere, "es", "en", {})->empty());
  // The single-text call trims even when there is nothing to translate, unlike the batch call
  // above.
  EXPECT_EQ(*translateMyMemoryOne(ctx, http, kNowhere, "es", "es", " hola "), "hola");
  EXPECT_EQ(*translateMyMemoryOne(ctx, http, kNowhere, "es", "en", "   "), "");
  // Different languages do go out (and fail here).
  EXPECT_FALSE(translateGoogleBatch(ctx, http, kNowhere, "es", "en", {"a"}).ok());
}

TEST(ContextHint, NamesTheLanguageTermsAndSteps) {
  project::Script script;
  // Times are printed with one decimal, so 2.26 appears as 2.3 both as the end of this step and as
  // the start of the next.
  script.segments.push_back({1, 0, 2.26, " Abre el menú ", "", std::nullopt, "", 0, {}, {}});
  script.segments.push_back({2, 2.26, 5, "Guarda", "", std::nullopt, "", 0, {}, {}});
  EXPECT_EQ(buildDubContextHint("  Panel Pro ", FindLanguage("pt"), script),
            "DUBBING TASK: Produce the complete tutorial script and on-screen captions naturally in Portugués "
            "(Português (BR)). Keep these brand/technical terms unchanged: Panel Pro. Adapt and translate these "
            "original reference steps keeping exact timing: [0.0s-2.3s] Abre el menú | [2.3s-5.0s] Guarda | ");
  // Without terms or steps their sentences are left out entirely; the space after the first
  // sentence stays.
  EXPECT_EQ(buildDubContextHint("", FindLanguage("en"), {}),
            "DUBBING TASK: Produce the complete tutorial script and on-screen captions naturally in Inglés "
            "(English). ");
}

// Both public translators point at kNowhere and the other two service arguments are null, so a
// translation can only succeed here without the network.
class TranslateTest : public ::testing::Test {
 protected:
  void writeScript(const project::Script& s) {
    WriteFile(base::JoinPath(dir.path(), "script.json"), base::DumpJson(s.toJson()));
  }
  TempDir dir;
  Service service{nullptr, nullptr, PublicTranslators{kNowhere, kNowhere}};
  std::vector<std::pair<std::string, int>> seen;
  // Keeps title and percentage of each report and ignores the detail text. The lambda holds this,
  // so it must not be called once the fixture is gone.
  ProgressFunc progress = [this](const std::string& title, const std::string&, int percent) {
    seen.emplace_back(title, percent);
  };
};

TEST_F(TranslateTest, SameLanguageGivesACopyFromThePublicWay) {
  writeScript(fourStepScript());
  // As the page sends it.
  const TranslateRequest req =
      korvel::testing::Decoded<TranslateRequest>({{"project_dir", dir.path()},
                                                  {"source_language", ""},  // Spanish when blank
                                                  {"target_language", "ES"},
                                                  {"voice_id", "AUTO"},
                                                  {"sync_mode", "whatever"},
                                                  {"original_audio_volume", 3},
                                                  {"glossary_hint", " Panel Pro "}});
  // A blank source becomes "es", which equals the sanitised target, so the public way answers with
  // the script's own text and sends nothing.
  auto dub = service.Translate(base::Context::Background(), req, progress);
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->source, "auto_translate");
  EXPECT_EQ(dub->source_language, "es");
  EXPECT_EQ(dub->target_language, "es");
  EXPECT_EQ(dub->tone, "didactico");
  EXPECT_EQ(dub->glossary_hint, "Panel Pro");
  // "AUTO" stands for the default voice of the target language, and the style comes from the same
  // language row.
  EXPECT_EQ(dub->voice_id, "Aoede");
  EXPECT_EQ(dub->voice_style, "Narración clara, pausada y didáctica en español neutro");
  // An unknown sync mode falls back to the default, and the volume of 3 is brought down to the
  // upper limit of 1.
  EXPECT_EQ(dub->sync_mode, "fit_speed");
  EXPECT_DOUBLE_EQ(dub->original_audio_volume, 1);
  EXPECT_EQ(dub->title, "Crear un informe");
  // The tags travel as one block, "informes, Panel Pro", and are split again afterwards.
  EXPECT_EQ(dub->tags, (std::vector<std::string>{"informes", "Panel Pro"}));
  ASSERT_EQ(dub->segments.size(), 4u);
  EXPECT_EQ(dub->segments[0].narration, "Abre el Panel Pro 1");
  EXPECT_EQ(dub->segments[0].original_narration, " Abre el Panel Pro 1");
  EXPECT_EQ(dub->segments[1].caption, "");
  // Translate saves the dub itself; the test never calls SaveDub.
  EXPECT_TRUE(base::PathExists(base::JoinPath(dir.path(), "dubs", "es", "dub_script.json")));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), (std::pair<std::string, int>{"Cargando guion base...", 15}));
  EXPECT_EQ(seen.back(), (std::pair<std::string, int>{"¡Traducción lista!", 100}));
}

TEST_F(TranslateTest, UnreachableServicesLeaveAManualDraft) {
  writeScript(fourStepScript());
  TranslateRequest req;
  req.project_dir = dir.path();
  req.target_language = "fr";
  // When no service can be reached, the call still succeeds and gives a draft to be translated by
  // hand, marked by its source "manual".
  auto dub = service.Translate(base::Context::Background(), req, progress);
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->source, "manual");
  // The draft copies the script directly and not through the trimmed blocks, so the leading space
  // survives.
  EXPECT_EQ(dub->segments[0].narration, " Abre el Panel Pro 1");  // the source text as stored
  EXPECT_EQ(seen.back(), (std::pair<std::string, int>{"Borrador de doblaje creado", 100}));
}

TEST_F(TranslateTest, FailuresBeforeAnyWay) {
  TranslateRequest req = korvel::testing::Decoded<TranslateRequest>({{"project_dir", "  "}});  // as the page sends it
  EXPECT_EQ(service.Translate(base::Context::Background(), req).error().text(), kSelectProjectFirst);

  req.project_dir = dir.path();
  // The folder exists but holds no script.json yet. A missing script and one without steps give
  // the same message.
  EXPECT_EQ(service.Translate(base::Context::Background(), req).error().text(), kNoScriptForDub);
  writeScript(project::Script{});  // a script without steps is not usable
  EXPECT_EQ(service.Translate(base::Context::Background(), req).error().text(), kNoScriptForDub);
  // These checks come before anything is written, so not even the dubs folder may appear.
  EXPECT_FALSE(base::PathExists(base::JoinPath(dir.path(), "dubs")));
}

TEST_F(TranslateTest, ACancelledJobSavesNothing) {
  writeScript(fourStepScript());
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  // Cancelling before the call makes the outcome independent of timing.
  cancel();
  TranslateRequest req;
  req.project_dir = dir.path();
  req.target_language = "de";
  auto dub = service.Translate(ctx, req);
  // The services are unreachable here as well, yet the result must be the cancellation error and
  // not the manual draft that an ordinary failure leaves.
  EXPECT_EQ(dub.error().text(), kTranslationCanceled);
  EXPECT_TRUE(dub.error().isCanceled());
  EXPECT_FALSE(base::PathExists(base::JoinPath(dir.path(), "dubs")));
}

}  // namespace
}  // namespace korvel::dubbing
