// The local guide builder: steps, tips, glossary and the review quiz.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "eduguide/local_builder.h"
#include "support/decoded.h"

namespace korvel::eduguide {
namespace {

using ::testing::ElementsAre;

// Fills just the three fields that the quiz, options and glossary tests read; the rest of the step
// stays at its defaults.
GuideStep step(int id, const std::string& title, const std::string& description) {
  GuideStep s;
  s.id = id;
  s.title = title;
  s.description = description;
  return s;
}

// Times are in seconds. The highlight box is left unset, so a test that wants one has to add it to
// the returned segment.
project::ScriptStep segment(int id, double start, double end, const std::string& caption,
                            const std::string& narration) {
  project::ScriptStep s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.caption = caption;
  s.narration = narration;
  return s;
}

// Ids count from 1 and each title and description carries its number, so no two steps share a
// text. The descriptions are long enough for a true/false statement, which the tests on question
// counts depend on.
std::vector<GuideStep> numberedSteps(int n) {
  std::vector<GuideStep> steps;
  for (int i = 1; i <= n; ++i) {
    steps.push_back(step(i, "Acción número " + std::to_string(i), "Descripción larga del paso " + std::to_string(i)));
  }
  return steps;
}

TEST(BuildLocalQuiz, ThreeStepsGiveTheDocumentedOptionsAndPositions) {
  std::vector<GuideStep> steps{step(1, "Abrir el panel", "Abre el panel de administración del sistema"),
                               step(2, "Crear el usuario", "Crea el usuario nuevo con sus datos completos"),
                               step(3, "Guardar cambios", "Guarda los cambios y confirma el mensaje final")};
  // The five questions asked for are used up by the first step, two transitions, the last step and
  // one statement.
  auto quiz = buildLocalQuiz("Alta de usuarios", steps, {}, 5, false);
  // ASSERT rather than EXPECT, because the lines below index the vector and a short quiz would
  // read past its end.
  ASSERT_EQ(quiz.size(), 5u);
  const std::string cerrar = "Cerrar la aplicación sin guardar cambios";
  EXPECT_EQ(quiz[0].question, "Según la guía «Alta de usuarios», ¿cuál es el primer paso que se debe realizar?");
  // Three titles and one wrong action make the four options. Their order is mixed but fixed, so
  // the test can spell it out; a change to the mixing moves both the options and correct_index,
  // here 1 for «Abrir el panel».
  EXPECT_THAT(quiz[0].options, ElementsAre(cerrar, "Abrir el panel", "Crear el usuario", "Guardar cambios"));
  EXPECT_EQ(quiz[0].correct_index, 1);
  EXPECT_EQ(quiz[0].explanation,
            "El proceso inicia con el Paso 1 (Abrir el panel): Abre el panel de administración del sistema");
  EXPECT_EQ(quiz[1].question,
            "Inmediatamente después de completar «Abrir el panel», ¿qué acción corresponde realizar?");
  EXPECT_THAT(quiz[1].options, ElementsAre("Guardar cambios", cerrar, "Crear el usuario", "Abrir el panel"));
  // The position refers to the mixed options, not to the step list: 2 is «Crear el usuario», the
  // step that follows step 1.
  EXPECT_EQ(quiz[1].correct_index, 2);
  EXPECT_THAT(quiz[2].options, ElementsAre("Abrir el panel", "Crear el usuario", cerrar, "Guardar cambios"));
  EXPECT_EQ(quiz[2].correct_index, 3);
  EXPECT_EQ(
      quiz[2].explanation,
      "Después del Paso 2 corresponde el Paso 3 (Guardar cambios): Guarda los cambios y confirma el mensaje final");
  EXPECT_EQ(quiz[3].question, "¿Con qué paso concluye correctamente el procedimiento de «Alta de usuarios»?");
  // Both questions have step 3 as their answer and get the same options in the same order, so the
  // mix does not depend on the number of the question.
  EXPECT_EQ(quiz[3].options, quiz[2].options);
  EXPECT_EQ(quiz[3].correct_index, 3);
  EXPECT_EQ(quiz[4].type, "true_false");
  EXPECT_EQ(quiz[4].question,
            "Verdadero o Falso: Durante «Abrir el panel», la acción indicada es: «Abre el panel de administración del "
            "sistema»");
  EXPECT_THAT(quiz[4].options, ElementsAre("Verdadero", "Falso"));
  EXPECT_EQ(quiz[4].correct_index, 0);
  for (size_t i = 0; i < quiz.size(); ++i) EXPECT_EQ(quiz[i].id, static_cast<int>(i) + 1);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(quiz[i].type, "multiple_choice");
}

TEST(BuildLocalQuiz, LongGuidesAskAboutEveryOtherTransition) {
  // Six steps have five transitions, and those after steps 1, 3 and 5 are asked. The three-step
  // guide above asks after both 1 and 2. The limit of 15 keeps the cut from hiding a transition.
  auto quiz = buildLocalQuiz("Guía", numberedSteps(6), {}, 15, false);
  std::vector<std::string> nextStepQuestions;
  for (const auto& q : quiz) {
    // Picking questions by their opening words keeps this test independent of where other kinds of
    // question stand in the quiz.
    if (base::StartsWith(q.question, "Inmediatamente después")) nextStepQuestions.push_back(q.question);
  }
  EXPECT_THAT(nextStepQuestions,
              ElementsAre("Inmediatamente después de completar «Acción número 1», ¿qué acción corresponde realizar?",
                          "Inmediatamente después de completar «Acción número 3», ¿qué acción corresponde realizar?",
                          "Inmediatamente después de completar «Acción número 5», ¿qué acción corresponde realizar?"));
}

TEST(BuildLocalQuiz, SingleStepStartsWithTrueFalseAndFalseStatementsAlternate) {
  // With one step there is no order to ask about, so the statement on its description is the whole
  // quiz, although five questions were allowed.
  auto single = buildLocalQuiz("Guía", numberedSteps(1), {}, 5, false);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].type, "true_false");

  // The limit is a maximum, not a target: two steps yield four questions out of 15. There is no
  // separate question on the last step, unlike with three steps.
  auto two = buildLocalQuiz(
      "Guide", {step(1, "Open", "Open the admin panel now"), step(2, "Save", "Save every change you made")}, {}, 15,
      true);
  ASSERT_EQ(two.size(), 4u);  // first step, after step 1, two statements
  EXPECT_EQ(
      two[3].question,
      "True or False: Step 2 (\"Save\") is completely optional and can be skipped without affecting the workflow.");
  // The second statement is the false one. The options keep the order True, False, so the right
  // answer moves to index 1 instead of the options being mixed.
  EXPECT_EQ(two[3].correct_index, 1);
  EXPECT_THAT(two[3].options, ElementsAre("True", "False"));
  EXPECT_EQ(two[3].explanation,
            "False. Step 2 (Save) is part of the documented sequence to complete the task properly.");

  // A guide without steps gives an empty quiz, not an error.
  EXPECT_TRUE(buildLocalQuiz("Guía", {}, {}, 5, false).empty());
  // A short description gives no statement.
  EXPECT_TRUE(buildLocalQuiz("Guía", {step(1, "Abrir", "corto")}, {}, 5, false).empty());
}

TEST(BuildLocalQuiz, TwoGlossaryEntriesFillUpWithAGeneralOption) {
  std::vector<GlossaryItem> glossary{{"Panel", "Zona de control"}, {"Usuario", "Persona con acceso"}};
  // One statement for the single step plus one question per glossary entry makes three, with the
  // glossary questions starting at index 1.
  auto quiz = buildLocalQuiz("Guía", numberedSteps(1), glossary, 15, false);
  ASSERT_EQ(quiz.size(), 3u);
  EXPECT_EQ(quiz[1].question, "¿Qué concepto de la guía corresponde a la siguiente descripción: «Zona de control»?");
  // Two terms are too few for a choice, so a filler joins them; its number, 3, follows the two
  // real terms. Both glossary questions use the same three options in a different order.
  EXPECT_THAT(quiz[1].options, ElementsAre("Opción general 3", "Panel", "Usuario"));
  EXPECT_EQ(quiz[1].correct_index, 1);
  EXPECT_EQ(quiz[1].explanation, "El concepto correcto es «Panel».");
  EXPECT_THAT(quiz[2].options, ElementsAre("Panel", "Opción general 3", "Usuario"));
  EXPECT_EQ(quiz[2].correct_index, 2);
}

TEST(BuildStepOptions, RepeatedTitlesAreOfferedOnceAndWrongActionsFillUp) {
  // «Abrir» and «ABRIR» differ only in case and count as one title. That leaves two titles, and
  // two wrong actions bring the list up to four.
  std::vector<GuideStep> steps{step(1, "Abrir", "x"), step(2, "ABRIR", "x"), step(3, "Cerrar", "x")};
  // The second argument is the zero-based index of the right step, while the returned position
  // points into the mixed options: step 0 ends up at position 1.
  auto [options, right] = buildStepOptions(steps, 0, false);
  EXPECT_EQ(right, 1);
  EXPECT_THAT(options, ElementsAre("Reiniciar el equipo antes de continuar", "Abrir", "Cerrar",
                                   "Cerrar la aplicación sin guardar cambios"));
}

TEST(BuildLocalGlossary, TagsAreCleanedAndStepTitlesGiveTheirLastPiece) {
  project::Script script;
  script.title = "Ventas 2026";
  // «AI» and the blank tag yield no term, and «#Ventas!» loses its signs. With «Usuarios» from the
  // first step's title, three terms remain.
  script.tags = {"ERP", "AI", "#Ventas!", "  "};
  std::vector<GuideStep> steps{
      step(1, "Inicio → Configuración → Usuarios", "Abre la configuración de usuarios del ERP"),
      step(2, "Ok", "corto")};
  auto glossary = buildLocalGlossary(steps, false, script);
  ASSERT_EQ(glossary.size(), 3u);
  EXPECT_EQ(glossary[0].term, "ERP");
  // A term mentioned in a step takes that step's description as its definition. «Ventas» appears
  // in no step, so it gets the general sentence with the script's title.
  EXPECT_EQ(glossary[0].definition, "Abre la configuración de usuarios del ERP");
  EXPECT_EQ(glossary[1].term, "Ventas");
  EXPECT_EQ(glossary[1].definition, "Concepto o módulo clave abordado durante el proceso de «Ventas 2026».");
  EXPECT_EQ(glossary[2].term, "Usuarios");
}

TEST(BuildLocalGlossary, AtMostSixTermsWithoutRepeats) {
  project::Script script;
  // «UNO1» repeats «uno1», so five tags remain and «seis» takes the sixth place; «siete» and
  // «ñandú» no longer fit. Tags come before step titles.
  script.tags = {"uno1", "dos2", "UNO1", "tres", "cuatro", "cinco"};
  std::vector<GuideStep> steps{step(1, "seis", "d"), step(2, "siete", "d"), step(3, "ñandú", "d")};
  auto glossary = buildLocalGlossary(steps, true, script);
  ASSERT_EQ(glossary.size(), 6u);
  EXPECT_EQ(glossary[0].term, "Uno1");
  // The script has no title here, and the general definition then quotes an empty one.
  EXPECT_EQ(glossary[0].definition, "Key concept or module covered in \"\".");
  EXPECT_EQ(glossary[5].term, "Seis");
}

TEST(DeriveStepTip, FirstMatchingRuleWins) {
  // This segment matches two rules, the highlight box and the word «guardar»; the expected tip
  // shows that the box is tested first.
  auto boxed = segment(1, 0, 5, "Guardar", "Pulsa guardar");
  boxed.highlight_box = api::HighlightBox{0.1, 0.1, 0.2, 0.2};
  const struct {
    project::ScriptStep seg;
    // Here j is the zero-based position and n the number of steps. With j = 1 and n = 2 the
    // closing tip applies; with j = 0 and n = 1 the step is both first and last, and the opening
    // tip wins.
    int j, n;
    bool english;
    std::string tip;
  } cases[] = {
      {boxed, 1, 3, false, "Fíjate en el área resaltada en la captura para ubicar el control exacto."},
      {segment(2, 0, 5, "Paso", "Ahora CONFIRMAR"), 1, 3, false,
       "Verifica todos los datos ingresados antes de confirmar o guardar."},
      {segment(2, 0, 5, "Save it", ""), 0, 3, true, "Double-check all entered fields before saving your changes."},
      {segment(2, 0, 5, "Fin", "Termina"), 1, 2, false,
       "Confirma el mensaje o estado final en pantalla para validar que el proceso concluyó correctamente."},
      {segment(2, 0, 5, "Medio", "Sigue"), 1, 4, false, ""},
      {segment(1, 0, 5, "Start", "Begin"), 0, 1, true,
       "Make sure you have the required permissions and workspace open before starting."},
  };
  for (const auto& c : cases) EXPECT_EQ(deriveStepTip(c.seg, c.j, c.n, c.english), c.tip) << c.seg.caption;
}

TEST(TruncateText, CutsAtCodePointsWithAnEllipsis) {
  std::string exact(150, 'a');
  EXPECT_EQ(truncateText(exact, 150), exact);
  std::string longText;
  // Each «é» takes two bytes in UTF-8, so cutting by bytes would give another length. The result
  // is 149 letters plus the ellipsis, 150 code points.
  for (int i = 0; i < 200; ++i) longText += "é";
  std::string cut = truncateText(longText, 150);
  EXPECT_EQ(base::RuneCount(cut), 150u);
  EXPECT_TRUE(base::EndsWith(cut, "é…"));
  // Inner spaces are not collapsed before the cut: six places hold «hola» and two spaces, which
  // are then trimmed.
  EXPECT_EQ(truncateText("  hola   mundo  ", 7), "hola…");  // the end is trimmed before the ellipsis
  EXPECT_EQ(truncateText("  corto  ", 10), "corto");
}

TEST(CapitalizeFirst, UpperCasesTheFirstLetterOnly) {
  // The first letter may lie outside ASCII. Outer spaces go, and the remaining letters keep their
  // case, as «éRP» shows.
  EXPECT_EQ(capitalizeFirst("  ñandú rápido "), "Ñandú rápido");
  EXPECT_EQ(capitalizeFirst("éRP"), "ÉRP");
  EXPECT_EQ(capitalizeFirst("   "), "");
}

TEST(AudienceLabel, KnownKeysIgnoringCase) {
  EXPECT_EQ(audienceLabel("CLIENTES", false), "clientes y soporte");
  EXPECT_EQ(audienceLabel("empleados", true), "employees & internal teams");
  // An unknown or empty key falls back to the students' label in the chosen language.
  EXPECT_EQ(audienceLabel("otro", false), "estudiantes y participantes");
  EXPECT_EQ(audienceLabel("", true), "students & learners");
}

TEST(BuildLocalGuide, FillsTitlesObjectivesAndDefaults) {
  project::Script script;
  // The first segment has no texts, which forces the default title; the second lasts only 0.1
  // seconds.
  script.segments = {segment(1, 0, 10, "", ""), segment(2, 10, 10.1, "Configurar la cuenta", "Abre ajustes")};
  GenerateRequest req;
  req.author = "  Ana  ";
  req.institution = " Liceo ";
  req = testing::Decoded<GenerateRequest>(req.toJson());  // as the bridge reads it from the page
  EduGuide g = buildLocalGuide("EN", "clientes", 5, script, req);
  EXPECT_EQ(g.title, "Manual Paso a Paso Ilustrado");  // "EN" is not "en": Spanish
  EXPECT_EQ(g.language, "EN");
  EXPECT_EQ(g.subtitle, "Guía práctica ilustrada y cuestionario de repaso para clientes y soporte");
  EXPECT_EQ(g.summary,
            "Esta guía explica de forma clara cómo completar «Manual Paso a Paso Ilustrado» en 2 pasos ilustrados, "
            "incluyendo glosario de conceptos clave y cuestionario de autoevaluación.");
  ASSERT_EQ(g.steps.size(), 2u);
  EXPECT_EQ(g.steps[0].title, "Paso 1: Acción clave");
  EXPECT_EQ(g.steps[0].description, "Paso 1: Acción clave");
  // The ten-second step is stamped inside its range, at 4.5, while the very short one is stamped
  // at its start.
  EXPECT_DOUBLE_EQ(g.steps[0].timestamp_sec, 4.5);
  EXPECT_DOUBLE_EQ(g.steps[1].timestamp_sec, 10);
  EXPECT_THAT(g.objectives, ElementsAre("Dominar y aplicar correctamente: Paso 1: Acción clave.",
                                        "Dominar y aplicar correctamente: Configurar la cuenta."));
  EXPECT_EQ(g.author, "Ana");
  EXPECT_EQ(g.institution, "Liceo");
  EXPECT_EQ(g.source, "local");
  EXPECT_EQ(g.tokens_used, 0);

  project::Script shortTitles;
  shortTitles.title = "CRM";
  // A title as short as «Ir» gives no objective, so a single one naming the whole guide takes its
  // place.
  shortTitles.segments = {segment(1, 0, 4, "Ir", "x")};
  EduGuide en = buildLocalGuide("en", "", 5, shortTitles, {});
  EXPECT_THAT(en.objectives, ElementsAre("Understand the full workflow of CRM."));
  EXPECT_EQ(en.subtitle, "Practical training guide and review quiz for students & learners");
}

TEST(BuildLocalGuide, SameInputSameGuide) {
  project::Script script;
  script.title = "Facturación";
  script.tags = {"ERP"};
  for (int i = 0; i < 7; ++i)
    script.segments.push_back(segment(i + 1, i * 5, i * 5 + 5, "Paso de facturación " + std::to_string(i),
                                      "Registra la factura número " + std::to_string(i)));
  EduGuide a = buildLocalGuide("es", "empleados", 15, script, {});
  EduGuide b = buildLocalGuide("es", "empleados", 15, script, {});
  // Compares every field that EduGuide's equality covers, so a random order or a clock value there
  // would fail here.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.quiz.size(), 15u);
  // Seven steps still give only four objectives.
  EXPECT_EQ(a.objectives.size(), 4u);
}

}  // namespace
}  // namespace korvel::eduguide
