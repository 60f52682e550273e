#include "autopilot/run_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::autopilot {
namespace {

TEST(RunDefaults, StepLimitLanguageAndTone) {
  const struct { int in, out; } cases[] = {{0, 15}, {31, 15}, {-4, 15}, {1, 1}, {30, 30}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(EffectiveMaxSteps(c.in), c.out) << c.in;

  RunRequest blank = WithDefaults(RunRequest{});
  EXPECT_EQ(blank.language, "es");
  EXPECT_EQ(blank.tone, "didactico");
  EXPECT_EQ(blank.max_steps, 15);
  RunRequest given;
  given.language = "en";
  given.tone = "formal";
  given.max_steps = 30;
  given = WithDefaults(given);
  EXPECT_EQ(given.language, "en");
  EXPECT_EQ(given.tone, "formal");
  EXPECT_EQ(given.max_steps, 30);
}

// Fills just the four fields set here. The default caption is the text that reappears in brackets
// in the default prompt for a sensitive action.
api::AgentStepResponse answer(const std::string& action, bool destructive, const std::string& prompt = "",
                              const std::string& caption = "Borrar factura") {
  api::AgentStepResponse a;
  a.action = action;
  a.is_destructive = destructive;
  a.user_prompt = prompt;
  a.caption = caption;
  return a;
}

TEST(Questions, TitlesAndDefaultPrompts) {
  const std::string userDefault = kPromptUserAction;
  const std::string destructiveDefault =
      "El agente está por ejecutar una acción sensible (Borrar factura). Realízala manualmente o aprueba para "
      "continuar.";
  const struct {
    api::AgentStepResponse a;
    bool confirm;
    std::optional<UserQuestion> want;
  } cases[] = {
      {answer("ask_user", false), false, UserQuestion{kTitleUserAction, userDefault}},
      {answer("ask_user", false, "Inicia sesión"), false, UserQuestion{kTitleUserAction, "Inicia sesión"}},
      // An "ask_user" marked destructive is still a request for the user's hand.
      {answer("ask_user", true), true, UserQuestion{kTitleUserAction, userDefault}},
      {answer("click", true), true, UserQuestion{kTitleDestructive, destructiveDefault}},
      {answer("click", true, "¿Borrar?"), true, UserQuestion{kTitleDestructive, "¿Borrar?"}},
      {answer("click", true), false, std::nullopt},  // executed without asking
      {answer("click", false), true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuestionFor(c.a, c.confirm), c.want) << c.a.action << " " << c.a.is_destructive << " " << c.confirm;
  }
  EXPECT_EQ(std::string(kPromptUserAction),
            "La plataforma requiere que inicies sesión o completes un paso manual en la ventana del navegador. "
            "Cuando termines, pulsa «Continuar Piloto Automático».");
  EXPECT_EQ(DeclinedReason(3, kTitleDestructive), "Detenido en paso 3: Confirmación de acción sensible");
}

TEST(BuildTitleFromGoal, CutsAtWholeCharactersWithin72Bytes) {
  const std::string a80(80, 'a');
  // 72 bytes plus three dots make 75, which is why a goal of exactly 75 bytes passes whole:
  // cutting it would save nothing.
  EXPECT_EQ(buildTitleFromGoal(a80), std::string(72, 'a') + "...");
  EXPECT_EQ(buildTitleFromGoal(std::string(75, 'b')), std::string(75, 'b'));  // 75 bytes is not longer
  // A goal of blanks alone counts as empty after trimming and gets the fixed title.
  EXPECT_EQ(buildTitleFromGoal("  \t\n "), "Tutorial guiado KORVEL Studio");
  EXPECT_EQ(buildTitleFromGoal(""), "Tutorial guiado KORVEL Studio");
  EXPECT_EQ(buildTitleFromGoal("  Crear una factura  "), "Crear una factura");
  // "ó" takes bytes 71 and 72: the cut at 72 would split it, so it is left out.
  const std::string split = std::string(71, 'x') + "ó" + std::string(10, 'y');
  EXPECT_EQ(buildTitleFromGoal(split), std::string(71, 'x') + "...");
  // A character ending exactly at byte 72 stays.
  const std::string whole = std::string(70, 'x') + "ó" + std::string(10, 'y');
  EXPECT_EQ(buildTitleFromGoal(whole), std::string(70, 'x') + "ó...");
  // A 4-byte character across the cut.
  const std::string emoji = std::string(70, 'x') + "😀" + std::string(10, 'y');
  // The emoji fills bytes 71 to 74, so the cut has to step back two bytes, to 70, and not just
  // one.
  EXPECT_EQ(buildTitleFromGoal(emoji), std::string(70, 'x') + "...");
}

TEST(StepTiming, ShortStepsGetTwoSecondsAndProgressBase) {
  const struct {
    double start, now, end;
  } cases[] = {{1.00, 1.40, 3.00},  // exactly 0.4 s is not more than 0.4 s
               {1.00, 1.41, 1.41},
               {2.5, 2.5, 4.5},
               {10.01, 13.333, 13.33},
               {0.0, 0.404, 2.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StepEnd(c.start, c.now), c.end) << c.start << " " << c.now;
  EXPECT_DOUBLE_EQ(Round4(0.123456), 0.1235);

  const struct { int step, limit, p; } progress[] = {{1, 15, 0}, {2, 15, 4}, {15, 15, 65}, {30, 30, 67}, {11, 20, 35}};
  for (const auto& c : progress) EXPECT_EQ(StepProgress(c.step, c.limit), c.p) << c.step << "/" << c.limit;
}

TEST(Script, TitleDescriptionTagsAndNullSegments) {
  auto s = BuildAutopilotScript("Crear una factura", {});
  EXPECT_EQ(base::DumpJsonCompact(s.toJson()),
            R"({"title":"Crear una factura","description":"Tutorial guiado generado automáticamente por KORVEL )"
            R"(Studio: Crear una factura","tags":["korvel","tutorial","guia"],"segments":null,"tokens_used":0})");

  api::AgentElement el;
  el.id = 4;
  el.x = 0.123456;
  el.y = 0.5;
  el.w = 0.03333333;
  el.h = 0.98765;
  std::vector<api::AgentElement> list{el};
  ASSERT_NE(FindElement(list, 4), nullptr);
  EXPECT_EQ(FindElement(list, 5), nullptr);
  EXPECT_EQ(BoxOf(el), (api::HighlightBox{0.1235, 0.5, 0.0333, 0.9877}));
}

TEST(DescribePageFailure, SaysWhatWentWrongAndWhatToDoWithoutTheCode) {
  const struct {
    const char* code;
    const char* text;
  } cases[] = {
      {"net::ERR_HTTP_RESPONSE_CODE_FAILURE", kPageHttpError},
      {"net::ERR_CONNECTION_REFUSED", kPageNoAnswer},
      {"net::ERR_NAME_NOT_RESOLVED", kPageNoHost},
      {"net::ERR_INTERNET_DISCONNECTED", kPageOffline},
      {"net::ERR_CONNECTION_TIMED_OUT", kPageTimeout},
      {"net::ERR_CERT_AUTHORITY_INVALID", kPageCertificate},
      {"net::ERR_SSL_PROTOCOL_ERROR", kPageCertificate},
      {"net::ERR_INVALID_URL", kPageBadAddress},
      {"ERR_ABORTED", kPageAborted},
      {"net::ERR_BLOCKED_BY_CLIENT", kPageOther},
      {"", kPageOther},
  };
  for (const auto& c : cases) {
    const std::string text = DescribePageFailure(c.code);
    EXPECT_EQ(text, c.text) << c.code;
    EXPECT_EQ(text.find("ERR_"), std::string::npos) << c.code;
  }
}

TEST(WebOnly, TheStartAddressAndEveryPageShownToTheAgent) {
  EXPECT_FALSE(CheckStartAddress("  https://erp.example/login  "));
  EXPECT_EQ(CheckStartAddress("file:///home/ana/secret.txt").text(),
            "el Piloto Automático solo abre direcciones web que empiezan por http:// o https://, no "
            "file:///home/ana/secret.txt");
  // A long address is named by its start only.
  const std::string page = "data:text/html," + std::string(5000, 'x');
  EXPECT_EQ(CheckStartAddress(page).text(),
            "el Piloto Automático solo abre direcciones web que empiezan por http:// o https://, no " +
                page.substr(0, 100) + "...");

  EXPECT_EQ(OffTheWebReason("https://erp.example/pedidos"), std::nullopt);
  EXPECT_EQ(OffTheWebReason("file:///etc/passwd"),
            "La página salió de la web (file:///etc/passwd): el Piloto Automático se detuvo sin enviarla a la IA");
  EXPECT_EQ(OffTheWebReason("about:blank"),
            "La página salió de la web (about:blank): el Piloto Automático se detuvo sin enviarla a la IA");
  EXPECT_EQ(OffTheWebReason(""), kReasonAddressUnknown);
}

}  // namespace
}  // namespace korvel::autopilot
