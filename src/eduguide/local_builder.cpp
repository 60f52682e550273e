/*
 * Builds a complete guide from a recorded script by fixed rules and prepared sentences in English
 * or Spanish. buildLocalGuide turns the script's segments into steps, then draws the glossary from
 * tags and step titles, and last the quiz from steps and glossary, so each stage needs the one
 * before it. Nothing is random: the place of a right answer is computed from its index, and the
 * same input gives the same quiz. Two small collectors hold the state of a run, one dropping
 * repeated terms and one numbering questions up to the count wanted.
 */
#include "eduguide/local_builder.h"

#include <fmt/printf.h>
#include <re2/re2.h>

#include <set>

#include "base/text.h"
#include "eduguide/frame_capture.h"

namespace korvel::eduguide {

namespace {

using base::ToLower;
using base::TrimSpace;

// Everything that is not a letter, a number, white space, "_" or "-" is cut
// out of a glossary term ("#Ventas!" becomes "Ventas").
const RE2& termFilter() {
  // Compiled once, on first use. RE2 reads the text as UTF-8, so letters such as "á" or "ñ" match
  // \p{L} and stay in the term.
  static const RE2 re("[^\\p{L}\\p{N}\\s_-]+");
  return re;
}

// The comparison is exact, so callers lower-case both sides first. An empty needle is found in
// every text, which is why blank tags are skipped before the search.
bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// Places the k-th collected option at (k + right) modulo the count, so the
// right answer (collected first) ends at `right`.
std::vector<std::string> rotate(const std::vector<std::string>& collected, int right) {
  // With four options and right = 2, a b c d becomes c d a b, and the answer a stands at index 2.
  // The answer lands at `right` only if right lies in 0 to n - 1. An empty list never reaches the
  // modulo.
  const int n = static_cast<int>(collected.size());
  std::vector<std::string> out(collected.size());
  for (int k = 0; k < n; ++k) out[(k + right) % n] = collected[k];
  return out;
}

// Many results are used as printf formats, so the two texts of a pair must take the same arguments
// in the same order.
const char* pick(bool english, const char* en, const char* es) { return english ? en : es; }

// Gathers glossary items in the order they are added. The first definition of a term wins, because
// a later one with the same key is dropped.
class GlossaryCollector {
 public:
  void add(const std::string& term, const std::string& definition) {
    std::string cleaned = term;
    RE2::GlobalReplace(&cleaned, termFilter(), "");
    cleaned = TrimSpace(cleaned);
    // The length is in bytes and is measured after cleaning, so "#PC!" shrinks to "PC" and is
    // dropped, while "ñu" has 3 bytes and stays.
    if (cleaned.size() < 3) return;
    std::string key = ToLower(cleaned);
    // The key is lower-cased, so "Ventas" and "ventas" are one term. insert reports false when the
    // key is already there.
    if (!seen_.insert(key).second) return;
    items_.push_back({capitalizeFirst(cleaned), TrimSpace(definition)});
  }
  size_t size() const { return items_.size(); }
  // Moves the list out, so this is the last call on a collector.
  std::vector<GlossaryItem> take() { return std::move(items_); }

 private:
  std::set<std::string> seen_;
  std::vector<GlossaryItem> items_;
};

}  // namespace

// The limit counts characters, not bytes, and includes the ellipsis: "abcdefg" with n = 5 keeps
// "abcd" and adds "…". Trimming after the cut avoids a space before the ellipsis and can make the
// result shorter. A limit of zero or less gives an empty text.
std::string truncateText(std::string_view text, int n) {
  std::string t = TrimSpace(text);
  if (n <= 0) return "";
  if (base::RuneCount(t) <= static_cast<size_t>(n)) return t;
  return TrimSpace(base::TruncateRunes(t, static_cast<size_t>(n - 1))) + "…";
}

std::string capitalizeFirst(std::string_view text) { return base::CapitalizeFirst(TrimSpace(text)); }

// The keys are the Spanish audience names in both languages; letter case is ignored. An unknown or
// empty audience gets the student wording.
std::string audienceLabel(const std::string& audience, bool english) {
  std::string key = ToLower(audience);
  if (key == "clientes") return pick(english, "customers & onboarding", "clientes y soporte");
  if (key == "empleados") return pick(english, "employees & internal teams", "empleados y equipos internos");
  return pick(english, "students & learners", "estudiantes y participantes");
}

// The first rule that fits wins: highlighted area, then saving or confirming, then last step, then
// first step. position counts from 0. A last step that saves therefore gets the saving tip and not
// the closing one.
std::string deriveStepTip(const project::ScriptStep& segment, int position, int stepCount, bool english) {
  if (segment.highlight_box) {
    return pick(english, "Pay attention to the highlighted area on screen before clicking.",
                "Fíjate en el área resaltada en la captura para ubicar el control exacto.");
  }
  // The space keeps the last word of the narration and the first of the caption from running
  // together. The search is for parts of words, so "saved" counts as "save".
  std::string text = ToLower(segment.narration + " " + segment.caption);
  if (contains(text, "guardar") || contains(text, "confirmar") || contains(text, "save")) {
    return pick(english, "Double-check all entered fields before saving your changes.",
                "Verifica todos los datos ingresados antes de confirmar o guardar.");
  }
  // Requiring a position above 0 lets the single step of a one-step guide fall through to the
  // starting tip, although it is also the last.
  if (position > 0 && stepCount == position + 1) {
    return pick(english, "Confirm the final status on screen to ensure the process completed successfully.",
                "Confirma el mensaje o estado final en pantalla para validar que el proceso concluyó correctamente.");
  }
  if (position > 0) return "";
  return pick(english, "Make sure you have the required permissions and workspace open before starting.",
              "Asegúrate de haber iniciado sesión y tener los permisos necesarios antes de comenzar.");
}

// Tags come first because they were given on purpose as keywords; step titles then fill the places
// left, up to six terms in all. The result may be empty.
std::vector<GlossaryItem> buildLocalGlossary(const std::vector<GuideStep>& steps, bool english,
                                             const project::Script& script) {
  GlossaryCollector glossary;
  for (const auto& rawTag : script.tags) {
    std::string tag = TrimSpace(rawTag);
    if (tag.empty()) continue;
    // Used when no step mentions the tag. Otherwise the first step that does, in title or
    // description, replaces it with its own description.
    std::string definition = fmt::sprintf(pick(english, "Key concept or module covered in \"%s\".",
                                               "Concepto o módulo clave abordado durante el proceso de «%s»."),
                                          script.title);
    std::string needle = ToLower(tag);
    for (const auto& step : steps) {
      if (contains(ToLower(step.description), needle) || contains(ToLower(step.title), needle)) {
        definition = truncateText(step.description, 150);
        break;
      }
    }
    glossary.add(tag, definition);
    // Tested after the add, since add may reject a term. The loop ends once six terms have really
    // been kept.
    if (glossary.size() > 5) break;
  }
  for (const auto& step : steps) {
    if (glossary.size() > 5) break;
    std::string_view title = step.title;
    // Titles can be paths such as "Ventas → Clientes → Nuevo"; the part after the last arrow, here
    // "Nuevo", becomes the term. The arrow takes several bytes in UTF-8, so its size is added to
    // get past it. Without an arrow the whole title is used.
    size_t arrow = title.rfind("→");
    std::string piece =
        TrimSpace(arrow == std::string_view::npos ? title : title.substr(arrow + std::string_view("→").size()));
    // Leaves out titles too short to mean much and long ones that read as sentences. Both limits
    // are in bytes.
    if (piece.size() >= 4 && piece.size() <= 42) glossary.add(piece, truncateText(step.description, 150));
  }
  return glossary.take();
}

// Returns the options and the index of the right one. The right title is collected first, then
// other step titles in guide order, then prepared wrong answers. With a step outside the range the
// options are empty and the index 0 means nothing.
std::pair<std::vector<std::string>, int> buildStepOptions(const std::vector<GuideStep>& steps, int rightStep,
                                                          bool english) {
  if (rightStep < 0 || rightStep >= static_cast<int>(steps.size())) return {{}, 0};
  std::vector<std::string> collected{steps[rightStep].title};
  // Starting with the right title keeps another step of the same name, whatever its letter case,
  // from being offered as a wrong answer.
  std::set<std::string> seen{ToLower(steps[rightStep].title)};
  for (size_t i = 0; i < steps.size() && collected.size() < 4; ++i) {
    if (static_cast<int>(i) == rightStep) continue;
    if (!seen.insert(ToLower(steps[i].title)).second) continue;
    collected.push_back(steps[i].title);
  }
  const char* const wrongEs[] = {"Cerrar la aplicación sin guardar cambios", "Reiniciar el equipo antes de continuar",
                                 "Omitir la validación y salir del módulo"};
  const char* const wrongEn[] = {"Close the application without saving", "Restart the computer before continuing",
                                 "Skip validation and exit the module"};
  // One title is present at the start and three fillers are at hand, so the list reaches exactly
  // four even in a one-step guide. The "% 4" below depends on that.
  for (int w = 0; w < 3 && collected.size() < 4; ++w) collected.push_back(english ? wrongEn[w] : wrongEs[w]);
  // Moves the right answer along from question to question: step 0 puts it at index 1, step 2 at
  // 3, step 3 at 0.
  int right = (rightStep + 1) % 4;
  return {rotate(collected, right), right};
}

namespace {

// The quiz being written: questions numbered from 1, up to the count asked for.
class QuizDraft {
 public:
  explicit QuizDraft(int wanted) : wanted_(wanted) {}
  // A wanted count of zero or less makes the draft full from the start, so no question is written.
  bool full() const { return static_cast<int>(quiz_.size()) >= wanted_; }
  // Does not check the limit itself; callers ask full() before adding. The id is taken from the
  // size before the push, so ids run 1, 2, 3 without gaps.
  void add(const char* type, std::string question, std::vector<std::string> options, int right,
           std::string explanation) {
    QuizQuestion q;
    q.id = static_cast<int>(quiz_.size()) + 1;
    q.type = type;
    q.question = std::move(question);
    q.options = std::move(options);
    q.correct_index = right;
    q.explanation = std::move(explanation);
    quiz_.push_back(std::move(q));
  }
  std::vector<QuizQuestion> take() { return std::move(quiz_); }

 private:
  int wanted_;
  std::vector<QuizQuestion> quiz_;
};

// Multiple choice on the order of the steps: the first step, the step after
// each one (every other one in long guides), the last step.
void addOrderQuestions(QuizDraft& quiz, const std::string& title, const std::vector<GuideStep>& steps, bool english) {
  const int n = static_cast<int>(steps.size());
  // Keeps the options and the index of the right one together, as both come from the same
  // buildStepOptions call.
  auto addStepQuestion = [&](int rightStep, std::string question, std::string explanation) {
    auto [options, right] = buildStepOptions(steps, rightStep, english);
    quiz.add(kMultipleChoice, std::move(question), std::move(options), right, std::move(explanation));
  };
  if (n >= 2 && !quiz.full()) {
    addStepQuestion(0,
                    fmt::sprintf(pick(english, "According to \"%s\", what is the first step to perform?",
                                      "Según la guía «%s», ¿cuál es el primer paso que se debe realizar?"),
                                 title),
                    fmt::sprintf(pick(english, "The workflow begins with Step 1 (%s): %s",
                                      "El proceso inicia con el Paso 1 (%s): %s"),
                                 steps[0].title, truncateText(steps[0].description, 140)));
  }
  for (int j = 0; j + 1 < n && !quiz.full(); ++j) {
    // Long guides ask about every other transition only.
    if (n >= 5 && j >= 1 && j % 2 == 1) continue;
    const GuideStep& next = steps[j + 1];
    addStepQuestion(j + 1,
                    fmt::sprintf(pick(english, "Immediately after completing \"%s\", what is the next step?",
                                      "Inmediatamente después de completar «%s», ¿qué acción corresponde realizar?"),
                                 steps[j].title),
                    fmt::sprintf(pick(english, "After Step %d comes Step %d (%s): %s",
                                      "Después del Paso %d corresponde el Paso %d (%s): %s"),
                                 j + 1, j + 2, next.title, truncateText(next.description, 130)));
  }
  // With two steps the transition question already has the last step as its answer, so this one
  // starts at three.
  if (n >= 3 && !quiz.full()) {
    const GuideStep& last = steps[n - 1];
    addStepQuestion(n - 1,
                    fmt::sprintf(pick(english, "Which step concludes the \"%s\" procedure?",
                                      "¿Con qué paso concluye correctamente el procedimiento de «%s»?"),
                                 title),
                    fmt::sprintf(pick(english, "The procedure concludes with Step %d (%s): %s",
                                      "El procedimiento finaliza en el Paso %d (%s): %s"),
                                 n, last.title, truncateText(last.description, 130)));
  }
}

// True or false on each step that says enough: an even step states its action
// (true), an odd one claims it may be skipped (false).
void addTrueFalseQuestions(QuizDraft& quiz, const std::vector<GuideStep>& steps, bool english) {
  // The order is fixed: the literal 0 and 1 passed to add below are the positions of true and
  // false in this list.
  const std::vector<std::string> trueFalse =
      english ? std::vector<std::string>{"True", "False"} : std::vector<std::string>{"Verdadero", "Falso"};
  for (size_t j = 0; j < steps.size() && !quiz.full(); ++j) {
    const GuideStep& s = steps[j];
    // Short descriptions, counted in bytes, make poor statements and are passed over. True or
    // false depends on the step's index and not on the questions written, so a skipped step does
    // not change the answers of the others.
    if (s.description.size() < 20) continue;
    if (j % 2 == 0) {
      quiz.add(kTrueFalse,
               fmt::sprintf(pick(english, "True or False: During \"%s\", the recommended action is: \"%s\"",
                                 "Verdadero o Falso: Durante «%s», la acción indicada es: «%s»"),
                            s.title, truncateText(s.description, 120)),
               trueFalse, 0,
               fmt::sprintf(pick(english, "True. This matches Step %d of the guide.",
                                 "Verdadero. Corresponde exactamente a lo indicado en el Paso %d de la guía."),
                            s.id));
    } else {
      quiz.add(
          kTrueFalse,
          fmt::sprintf(pick(english,
                            "True or False: Step %d (\"%s\") is completely optional and can be skipped without "
                            "affecting the workflow.",
                            "Verdadero o Falso: El Paso %d («%s») se puede omitir sin afectar el resultado del "
                            "procedimiento."),
                       s.id, s.title),
          trueFalse, 1,
          fmt::sprintf(
              pick(english, "False. Step %d (%s) is part of the documented sequence to complete the task properly.",
                   "Falso. El Paso %d (%s) forma parte de la secuencia documentada para completar el proceso "
                   "correctamente."),
              s.id, s.title));
    }
  }
}

// Multiple choice on the glossary: which term a definition describes.
void addGlossaryQuestions(QuizDraft& quiz, const std::vector<GlossaryItem>& glossary, bool english) {
  // Wrong answers are the other terms in glossary order, at most three. The terms are already
  // distinct, thanks to GlossaryCollector, so no check for repeats is made here.
  for (size_t i = 0; i < glossary.size() && !quiz.full(); ++i) {
    std::vector<std::string> collected{glossary[i].term};
    for (size_t o = 0; o < glossary.size() && collected.size() < 4; ++o) {
      if (o != i) collected.push_back(glossary[o].term);
    }
    // Pads small glossaries to three options. With one term T the list is T, option 2, option 3;
    // right is 1, and after the rotation it reads option 3, T, option 2.
    while (collected.size() < 3) {
      collected.push_back(fmt::sprintf(pick(english, "General option %d", "Opción general %d"),
                                       static_cast<int>(collected.size()) + 1));
    }
    // Taken modulo the real number of options, which is 3 or 4 here, so the index stays inside the
    // list: the fourth term with four options has its answer at 0.
    int right = static_cast<int>((i + 1) % collected.size());
    quiz.add(kMultipleChoice,
             fmt::sprintf(pick(english, "Which concept from the guide matches this description: \"%s\"?",
                               "¿Qué concepto de la guía corresponde a la siguiente descripción: «%s»?"),
                          truncateText(glossary[i].definition, 130)),
             rotate(collected, right), right,
             fmt::sprintf(pick(english, "The correct concept is \"%s\".", "El concepto correcto es «%s»."),
                          glossary[i].term));
  }
}

}  // namespace

// The order of the calls is the order of preference: each source adds questions until the draft is
// full, and later ones fill what is left. questionCount is an upper limit, and a short guide may
// yield fewer.
std::vector<QuizQuestion> buildLocalQuiz(const std::string& title, const std::vector<GuideStep>& steps,
                                         const std::vector<GlossaryItem>& glossary, int questionCount, bool english) {
  if (steps.empty()) return {};
  QuizDraft quiz(questionCount);
  addOrderQuestions(quiz, title, steps, english);
  addTrueFalseQuestions(quiz, steps, english);
  addGlossaryQuestions(quiz, glossary, english);
  return quiz.take();
}

// Fills the guide from top to bottom, and the order matters: the title is used in summary,
// objectives and quiz, and the steps must be complete before glossary and quiz are drawn from
// them. A script without segments still gives title, summary and one objective, but no quiz.
EduGuide buildLocalGuide(const std::string& language, const std::string& audience, int questionCount,
                         const project::Script& script, const GenerateRequest& request) {
  const bool english = language == "en";
  EduGuide g;
  g.title = TrimSpace(script.title);
  if (g.title.empty()) g.title = pick(english, "Illustrated Step-by-Step Guide", "Manual Paso a Paso Ilustrado");
  g.subtitle = fmt::sprintf(pick(english, "Practical training guide and review quiz for %s",
                                 "Guía práctica ilustrada y cuestionario de repaso para %s"),
                            audienceLabel(audience, english));
  g.summary = TrimSpace(script.description);
  if (g.summary.empty()) {
    g.summary = fmt::sprintf(
        pick(english,
             "This guide walks through %s in %d clear visual steps, including key concepts and a self-assessment "
             "quiz.",
             "Esta guía explica de forma clara cómo completar «%s» en %d pasos ilustrados, incluyendo glosario de "
             "conceptos clave y cuestionario de autoevaluación."),
        g.title, static_cast<int>(script.segments.size()));
  }
  const int n = static_cast<int>(script.segments.size());
  for (int j = 0; j < n; ++j) {
    const project::ScriptStep& seg = script.segments[j];
    GuideStep step;
    step.id = j + 1;
    step.title = TrimSpace(seg.caption);
    if (step.title.empty())
      step.title = fmt::sprintf(pick(english, "Step %d: Key Action", "Paso %d: Acción clave"), j + 1);
    step.description = TrimSpace(seg.narration);
    // The title has a fallback of its own, so from here on neither title nor description is empty.
    if (step.description.empty()) step.description = step.title;
    step.tip = deriveStepTip(seg, j, n, english);
    step.timestamp_sec = bestFrameTimestamp(seg);
    step.highlight_box = seg.highlight_box;
    // The first four titles longer than 4 bytes become objectives. This has to happen before the
    // step is moved into the list below.
    if (g.objectives.size() < 4 && step.title.size() > 4) {
      g.objectives.push_back(
          fmt::sprintf(pick(english, "Execute and verify: %s.", "Dominar y aplicar correctamente: %s."), step.title));
    }
    g.steps.push_back(std::move(step));
  }
  // Reached when there are no segments or their titles are all too short, so the guide has at
  // least one objective.
  if (g.objectives.empty()) {
    g.objectives.push_back(fmt::sprintf(
        pick(english, "Understand the full workflow of %s.", "Comprender y replicar el flujo completo de %s."),
        g.title));
  }
  // The glossary must come before the quiz, which asks about its terms.
  g.glossary = buildLocalGlossary(g.steps, english, script);
  g.quiz = buildLocalQuiz(g.title, g.steps, g.glossary, questionCount, english);
  g.author = request.author;
  g.institution = request.institution;
  g.language = language;
  g.audience = audience;
  g.source = "local";
  return g;
}

}  // namespace korvel::eduguide
