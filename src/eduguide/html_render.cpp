/*
 * Turns an EduGuide into two HTML pages and holds the escaping, colour, image and JSON helpers
 * they rest on. For the illustrated guide, a label table is picked by language, then the append
 * functions add cover, summary, steps, glossary and quiz to one growing string, which goes into a
 * page template together with a filled style sheet. The quiz page is filled straight from
 * templates, with its questions passed as JSON. Nothing is kept between calls except the constant
 * label tables. Text from the guide has to be escaped where it is joined to markup, because
 * appendLine writes what it gets unchanged.
 */
#include "eduguide/html_render.h"

#include <cctype>

#include <fmt/printf.h>
#include <sodium.h>

#include "base/files.h"
#include "base/text.h"
#include "eduguide/templates.h"

namespace korvel::eduguide {

using base::TrimSpace;

namespace {

// A text of nothing but white space counts as missing, so optional parts such as subtitle, author
// or tip leave no empty element on the page.
bool blank(std::string_view s) { return TrimSpace(s).empty(); }

// The fixed words of the guide page in one language. The tables below fill it by position, so a
// field added or moved here must be added or moved at the same place in both of them. readingTime
// is a printf format that takes one int, unlike the other fields, which are printed as they are.
struct GuideLabels {
  const char* steps;
  const char* author;
  const char* date;
  const char* stepCountWord;
  const char* step;
  const char* summary;
  const char* objectives;
  const char* tip;
  const char* glossary;
  const char* quiz;
  const char* answers;
  const char* readingTime;
};

// Both tables are static, so the returned reference stays valid after the call and can be handed
// down through the append functions.
const GuideLabels& guideLabels(bool english) {
  static const GuideLabels es{"Guía paso a paso",
                              "Autor",
                              "Fecha",
                              "pasos",
                              "Paso",
                              "Resumen de la guía",
                              "Objetivos de aprendizaje",
                              "Consejo clave",
                              "Glosario de conceptos",
                              "Cuestionario de repaso",
                              "Hoja de respuestas (docente / evaluador)",
                              "%d min de lectura"};
  static const GuideLabels en{"Step-by-Step Guide",
                              "Author",
                              "Date",
                              "steps",
                              "Step",
                              "Guide Summary",
                              "Learning Objectives",
                              "Pro Tip",
                              "Key Glossary",
                              "Review Quiz",
                              "Answer Key (Instructor)",
                              "%d min read"};
  return english ? en : es;
}

// Minutes a reader needs: two for a short guide, else half a minute a step.
int readingMinutes(size_t steps) { return steps < 4 ? 2 : static_cast<int>(steps / 2); }

// Adds the line without escaping it. Callers pass finished markup, with guide text already run
// through EscapeHTML.
void appendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.push_back('\n');
}

// Title, step count and reading time are written in every case. Subtitle, author and date appear
// when they are not blank, and the institution has a default text in its place.
void appendCover(std::string& out, const EduGuide& g, const GuideLabels& l) {
  appendLine(out, "<header class=\"cover\">");
  std::string institution = TrimSpace(g.institution);
  appendLine(out, "<div class=\"institution-pill\">" +
                      EscapeHTML(institution.empty() ? "KORVEL Studio · Guía Educativa" : institution) + "</div>");
  appendLine(out, "<h1>" + EscapeHTML(g.title) + "</h1>");
  if (!blank(g.subtitle)) appendLine(out, "<p class=\"subtitle\">" + EscapeHTML(g.subtitle) + "</p>");
  appendLine(out, "<div class=\"meta-row\">");
  if (!blank(g.author)) {
    // Guide text goes in as an argument and not as part of the format, so a "%" in an author's
    // name is printed as it stands.
    appendLine(out, fmt::sprintf("<span><strong>%s:</strong> %s</span>", l.author, EscapeHTML(g.author)));
  }
  if (!blank(g.generated_at)) {
    appendLine(out, fmt::sprintf("<span><strong>%s:</strong> %s</span>", l.date, EscapeHTML(g.generated_at)));
  }
  appendLine(out,
             fmt::sprintf("<span><strong>%d</strong> %s</span>", static_cast<int>(g.steps.size()), l.stepCountWord));
  // Here the label itself is the format. The halving is integer division: 9 steps give 4 minutes,
  // and 3 steps fall under the minimum case and give 2.
  appendLine(out, "<span>" + fmt::sprintf(l.readingTime, readingMinutes(g.steps.size())) + "</span>");
  appendLine(out, "</div>");
  appendLine(out, "</header>");
}

// Writes the box when there is a summary or at least one objective, and leaves out whichever half
// is missing. With neither, no empty box is left on the page.
void appendSummary(std::string& out, const EduGuide& g, const GuideLabels& l) {
  if (blank(g.summary) && g.objectives.empty()) return;
  appendLine(out, "<section class=\"summary-box\">");
  if (!blank(g.summary)) {
    appendLine(out, fmt::sprintf("<h2 style=\"margin:0 0 4px;font-size:14px;\">%s</h2>", l.summary));
    appendLine(out, "<p style=\"margin:0 0 8px;color:#334155;font-size:12.5px;\">" + EscapeHTML(g.summary) + "</p>");
  }
  if (!g.objectives.empty()) {
    appendLine(out, fmt::sprintf("<strong style=\"font-size:12px;color:#0f172a;\">%s</strong>", l.objectives));
    appendLine(out, "<ul class=\"objectives-list\">");
    for (const auto& o : g.objectives) {
      if (!blank(o)) appendLine(out, "<li>" + EscapeHTML(o) + "</li>");
    }
    appendLine(out, "</ul>");
  }
  appendLine(out, "</section>");
}

// The number shown is the position passed in, counted from 1 by renderGuideHTML, and not the id
// stored in the step. Badge and time line therefore agree with the order on the page.
void appendStep(std::string& out, const GuideStep& s, int position, const GuideLabels& l) {
  appendLine(out, "<article class=\"step-card\">");
  appendLine(out, "<div class=\"step-head\">");
  appendLine(out, fmt::sprintf("<span class=\"step-num\">%d</span>", position));
  appendLine(out, "<h3 class=\"step-title\">" + EscapeHTML(s.title) + "</h3>");
  appendLine(out, fmt::sprintf("<span class=\"step-time\">%s %d · %.1fs</span>", l.step, position, s.timestamp_sec));
  appendLine(out, "</div>");
  appendLine(out, "<p class=\"step-desc\">" + EscapeHTML(s.description) + "</p>");
  // An empty result covers a blank path, an unreadable file and an empty file alike. The step then
  // keeps its text and simply has no picture, so one lost screenshot does not stop the export.
  std::string image = readImageAsDataURI(s.screenshot_path);
  if (!image.empty()) {
    appendLine(out, "<div class=\"shot-wrap\">");
    appendLine(out, "<div class=\"shot-inner\">");
    appendLine(out, "<img src=\"" + EscapeHTML(image) + "\" alt=\"" + EscapeHTML(s.title) + "\" />");
    // The marker is placed in percent of the frame around the picture, so it follows the image at
    // whatever size it is shown. The box holds fractions: an x of 0.25 becomes left:25.00%. A box
    // without width or height has nothing to outline and is skipped.
    if (s.highlight_box && s.highlight_box->w > 0 && s.highlight_box->h > 0) {
      const auto& b = *s.highlight_box;
      appendLine(
          out,
          fmt::sprintf("<div class=\"shot-marker\" style=\"left:%.2f%%;top:%.2f%%;width:%.2f%%;height:%.2f%%;\"></div>",
                       b.x * 100, b.y * 100, b.w * 100, b.h * 100));
    }
    appendLine(out, "</div>");
    appendLine(out, "</div>");
  }
  // Steps with a blank tip get no tip box; the local builder leaves most middle steps without one.
  if (!blank(s.tip)) {
    appendLine(out,
               std::string("<div class=\"tip-box\"><strong>") + l.tip + ":</strong> " + EscapeHTML(s.tip) + "</div>");
  }
  appendLine(out, "</article>");
}

// Returns before the heading when there are no terms, so the page has no title over an empty grid.
void appendGlossary(std::string& out, const EduGuide& g, const GuideLabels& l) {
  if (g.glossary.empty()) return;
  appendLine(out, fmt::sprintf("<h2 class=\"section-title\">%s</h2>", l.glossary));
  appendLine(out, "<div class=\"glossary-grid\">");
  for (const auto& item : g.glossary) {
    appendLine(out, "<div class=\"glossary-card\">");
    appendLine(out, "<div class=\"glossary-term\">" + EscapeHTML(item.term) + "</div>");
    appendLine(out, "<p class=\"glossary-def\">" + EscapeHTML(item.definition) + "</p>");
    appendLine(out, "</div>");
  }
  appendLine(out, "</div>");
}

// Writes the questions first and, if asked, a separate answer section after the last of them, so
// the answers do not sit beside the questions. An empty quiz would still get its heading here;
// renderGuideHTML checks for that before the call.
void appendQuiz(std::string& out, const EduGuide& g, bool includeAnswers, const GuideLabels& l) {
  appendLine(out, "<section class=\"quiz-block\">");
  appendLine(out, fmt::sprintf("<h2 class=\"section-title\">%s</h2>", l.quiz));
  for (size_t q = 0; q < g.quiz.size(); ++q) {
    const QuizQuestion& question = g.quiz[q];
    appendLine(out, "<div class=\"quiz-q\">");
    appendLine(out, fmt::sprintf("<p class=\"quiz-q-title\">%d. %s</p>", static_cast<int>(q) + 1,
                                 EscapeHTML(question.question)));
    appendLine(out, "<ul class=\"quiz-opts\">");
    for (size_t o = 0; o < question.options.size(); ++o) {
      appendLine(out, "<li><span class=\"opt-letter\">" + OptionLabel(static_cast<int>(o)) + "</span><span>" +
                          EscapeHTML(question.options[o]) + "</span></li>");
    }
    appendLine(out, "</ul>");
    appendLine(out, "</div>");
  }
  appendLine(out, "</section>");
  if (!includeAnswers) return;
  appendLine(out, "<section class=\"answers-block\">");
  appendLine(out, fmt::sprintf("<h2 class=\"section-title\">%s</h2>", l.answers));
  for (size_t q = 0; q < g.quiz.size(); ++q) {
    const QuizQuestion& question = g.quiz[q];
    // The index is tested against both ends before options is read with it, because a guide may
    // carry a question whose correct_index does not fit its options. The cast keeps the comparison
    // between signed numbers.
    const bool inRange =
        question.correct_index >= 0 && question.correct_index < static_cast<int>(question.options.size());
    std::string label = inRange ? OptionLabel(question.correct_index) : "A";
    std::string text = inRange ? question.options[question.correct_index] : "";
    appendLine(out, "<div class=\"ans-item\">");
    appendLine(out, fmt::sprintf("<strong>%d. %s) %s</strong>", static_cast<int>(q) + 1, label, EscapeHTML(text)));
    if (!blank(question.explanation)) {
      appendLine(out, "<div style=\"color:#475569;margin-top:2px;\">" + EscapeHTML(question.explanation) + "</div>");
    }
    appendLine(out, "</div>");
  }
  appendLine(out, "</section>");
}

}  // namespace

// The length is tested before a[0] is read, so an empty string goes to the default without being
// indexed. Lengths 4 and 7 are the "#" plus three or six digits: "#1af" passes, "#12345" has
// length 6 and gives the default.
std::string AccentOrDefault(const std::string& accent) {
  const std::string a = TrimSpace(accent);
  if ((a.size() != 4 && a.size() != 7) || a[0] != '#') return kDefaultAccent;
  for (size_t i = 1; i < a.size(); ++i) {
    // isxdigit is undefined for negative values other than EOF, and a char holding a non-ASCII
    // byte may be negative, hence the cast.
    if (!std::isxdigit(static_cast<unsigned char>(a[i]))) return kDefaultAccent;
  }
  return a;
}

// Works in one pass over the input, so the "&" of a reference it has just written is not escaped
// again. Calling it twice on the same text would do that: "<" would become "&lt;" and then
// "&amp;lt;". Other bytes are copied unchanged, which keeps UTF-8 text whole.
std::string EscapeHTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Index 0 gives "A" and 5 gives "F"; index 6 gives "7", so the count goes on from the sixth letter
// without a gap.
std::string OptionLabel(int index) {
  if (index >= 0 && index < 6) return std::string(1, static_cast<char>('A' + index));
  return std::to_string(index + 1);
}

// Both replacements are made on the finished JSON text and use escapes that JSON defines, so a
// parser reads back the same strings. A question containing "</script>" is written as
// "<\/script>".
std::string ScriptSafeJSON(const base::Json& value) {
  std::string text = base::DumpJsonCompact(value);
  text = base::ReplaceAll(text, "</", "<\\/");
  // "<!--" inside a script element can also keep the real end tag from closing
  // it; the sequence only occurs inside strings, where the escape reads the same.
  return base::ReplaceAll(text, "<!--", "<\\u0021--");
}

// The values go in without HTML escaping, since this is data and not markup.
base::Json QuizDocument(const EduGuide& guide) {
  base::Json j = base::Json::object();
  base::put(j, "audience", guide.audience);
  base::put(j, "author", guide.author);
  base::put(j, "institution", guide.institution);
  base::put(j, "language", guide.language);
  base::put(j, "questions", guide.quiz);
  base::put(j, "title", guide.title);
  return j;
}

// The media type is chosen from the file name alone; the bytes are not examined. A name with an
// unknown extension or none is labelled PNG.
std::string readImageAsDataURI(const std::string& path) {
  if (blank(path)) return "";
  auto data = base::ReadFile(path);
  if (!data.ok() || data->empty()) return "";
  std::string ext;
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  // A dot counts as the start of an extension only after the last separator. In "shots.v2/frame"
  // the dot is at 5 and the slash at 8, so there is no extension. Both "/" and "\" are accepted as
  // separators.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    ext = base::ToLowerAscii(path.substr(dot));
  const char* type = "image/png";
  if (ext == ".jpg" || ext == ".jpeg")
    type = "image/jpeg";
  else if (ext == ".webp")
    type = "image/webp";
  const std::string& bytes = *data;
  // The libsodium length includes a terminating NUL: 3 bytes need 4 characters, so the buffer has
  // 5. The call below needs that full size, and the NUL is cut off afterwards so that it does not
  // end up inside the attribute.
  std::string encoded(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  encoded.resize(encoded.size() - 1);  // the terminating NUL
  return std::string("data:") + type + ";base64," + encoded;
}

// The body is built first, then the style sheet, then the page around both. includeAnswers has an
// effect only together with includeQuiz, since the answer section is written by appendQuiz.
std::string renderGuideHTML(bool includeQuiz, bool includeAnswers, const std::string& accentColor,
                            const EduGuide& guide) {
  // Only the exact value "en" selects English; anything else, including an empty language, gives
  // Spanish labels and lang "es".
  const bool english = guide.language == "en";
  const GuideLabels& l = guideLabels(english);
  std::string content;
  appendCover(content, guide, l);
  appendSummary(content, guide, l);
  appendLine(content, fmt::sprintf("<h2 class=\"section-title\">%s</h2>", l.steps));
  for (size_t p = 0; p < guide.steps.size(); ++p) appendStep(content, guide.steps[p], static_cast<int>(p) + 1, l);
  appendGlossary(content, guide, l);
  if (includeQuiz && !guide.quiz.empty()) appendQuiz(content, guide, includeAnswers, l);

  // The style sheet is a template of its own and has to be filled before it can be a value of the
  // page template. The accent is checked by AccentOrDefault first, so what arrives here has the
  // form of a hex colour.
  std::string style = FillTemplate(TemplateText("guide.css"), {{"accent", EscapeHTML(AccentOrDefault(accentColor))}});
  return FillTemplate(
      TemplateText("guide.html"),
      {{"lang", english ? "en" : "es"}, {"title", EscapeHTML(guide.title)}, {"style", style}, {"content", content}});
}

// Fills one template with three kinds of value: escaped guide text, fixed words in the chosen
// language, and JSON for the script. The language rule is the same as for the guide page.
std::string renderInteractiveQuizHTML(const std::string& accentColor, const EduGuide& guide) {
  const bool english = guide.language == "en";
  std::string title = blank(guide.title) ? "Cuestionario Educativo" : guide.title + " — Quiz";
  std::string institution = TrimSpace(guide.institution);
  // These are the words the script needs while the page is in use, so they travel as one JSON
  // object. Words that stand in the markup from the start are separate template values below.
  base::Json labels = base::Json::object();
  labels["progress"] = english ? "Answered" : "Respondidas";
  labels["incomplete"] =
      english ? "Please answer all questions before grading." : "Responde todas las preguntas antes de calificar.";
  labels["correct"] = english ? "Correct" : "Correcta";
  labels["wrong"] = english ? "Incorrect" : "Incorrecta";
  labels["passed"] = english ? "Passed!" : "¡Aprobado!";
  labels["failed"] = english ? "Needs Review" : "Requiere repaso";

  std::string style = FillTemplate(TemplateText("quiz.css"), {{"accent", EscapeHTML(AccentOrDefault(accentColor))}});
  // The questions and labels go through ScriptSafeJSON and not EscapeHTML, because character
  // references are not decoded inside a script element and would show up in the text as "&amp;".
  return FillTemplate(
      TemplateText("quiz.html"),
      {{"lang", english ? "en" : "es"},
       {"page_title", EscapeHTML(title)},
       {"heading", EscapeHTML(title)},
       {"pill", EscapeHTML(institution.empty() ? "KORVEL Studio · Evaluación Interactiva" : institution)},
       {"subtitle", EscapeHTML(guide.subtitle)},
       {"name_label",
        english ? "Student or participant name (optional)" : "Nombre del estudiante o participante (opcional)"},
       {"name_placeholder", english ? "Enter your full name..." : "Escribe tu nombre completo..."},
       {"progress_label", english ? "Answered" : "Respondidas"},
       {"grade_label", english ? "Grade Quiz" : "Calificar cuestionario"},
       {"retry_label", english ? "Try Again" : "Intentar nuevamente"},
       {"print_label", english ? "Print Result" : "Imprimir resultado"},
       {"style", style},
       {"questions", ScriptSafeJSON(base::ListJson(guide.quiz))},
       {"labels", ScriptSafeJSON(labels)},
       {"script", std::string(TemplateText("quiz.js"))}});
}

}  // namespace korvel::eduguide
