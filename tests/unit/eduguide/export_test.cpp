// The exported pages, the quiz JSON and the print settings, without a browser.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "cdp/pdf.h"
#include "eduguide/generator.h"
#include "eduguide/html_render.h"
#include "eduguide/pdf_print.h"
#include "eduguide/templates.h"
#include "support/test_support.h"

namespace korvel::eduguide {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". Tests use it where the number of blocks matters and a substring check would miss
// a duplicate.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Ids start at 1 and times are multiples of 1.25 s, so step 2 sits at 2.5 s. Fields not set here,
// such as tip, screenshot and quiz, stay empty, and tests add just the ones they look at.
EduGuide guideWithSteps(int n) {
  EduGuide g;
  g.title = "Guía";
  for (int i = 1; i <= n; ++i) {
    GuideStep s;
    s.id = i;
    s.title = "Paso " + std::to_string(i);
    s.description = "Hacer algo";
    s.timestamp_sec = i * 1.25;
    g.steps.push_back(s);
  }
  return g;
}

// Seven options with the last one correct: index 6 lies past the letters A to F, which makes the
// pages show the numeric label 7.
QuizQuestion sevenOptions() {
  return {1, "multiple_choice", "¿Cuál?", {"a", "b", "c", "d", "e", "f", "séptima"}, 6, "La séptima"};
}

// Both quote characters are covered because the same escaping serves attribute values as well as
// element text. They come out as the numeric forms &#39; and &#34;, not as named entities.
TEST(EscapeHTML, EscapesTheFiveCharacters) { EXPECT_EQ(EscapeHTML("a&b'c<d>e\"f"), "a&amp;b&#39;c&lt;d&gt;e&#34;f"); }

// Filling is a single pass. The value of slot a is itself "{{b}}" and must come out literally, or
// a guide text could pull in another slot's value. A slot without a value, here c, stays as
// written.
TEST(FillTemplate, ValuesAreNotReadAsSlots) {
  EXPECT_EQ(FillTemplate("<{{a}}|{{b}}|{{c}}>", {{"a", "{{b}}"}, {"b", "x"}}), "<{{b}}|x|{{c}}>");
  EXPECT_FALSE(TemplateText("guide.css").empty());
  EXPECT_FALSE(TemplateText("quiz.js").empty());
}

TEST(RenderGuideHTML, DocumentStructureAndLabels) {
  EduGuide g = guideWithSteps(2);
  g.subtitle = "Sub";
  g.author = "Ana";
  g.generated_at = "01/02/2026 09:05";
  g.summary = "Resumen";
  g.objectives = {"Objetivo 1", "  "};
  g.steps[0].tip = "Consejo";
  g.glossary = {{"ERP", "Sistema"}};
  // The arguments are quiz, answer key, accent colour and guide. A blank accent selects the
  // default #2563eb checked below.
  std::string html = renderGuideHTML(false, false, "", g);
  EXPECT_TRUE(base::StartsWith(html, "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"UTF-8\" />\n"));
  EXPECT_THAT(html, HasSubstr("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />"));
  EXPECT_THAT(html, HasSubstr("--accent: #2563eb;"));
  // The guide has no institution yet, so the pill shows the product's default label; the English
  // half below sets one and expects it trimmed.
  EXPECT_THAT(html, HasSubstr("<div class=\"institution-pill\">KORVEL Studio · Guía Educativa</div>\n"));
  EXPECT_THAT(html, HasSubstr("<p class=\"subtitle\">Sub</p>\n"));
  EXPECT_THAT(html, HasSubstr("<span><strong>Autor:</strong> Ana</span>\n"));
  EXPECT_THAT(html, HasSubstr("<span><strong>Fecha:</strong> 01/02/2026 09:05</span>\n"));
  EXPECT_THAT(html, HasSubstr("<span><strong>2</strong> pasos</span>\n"));
  EXPECT_THAT(html, HasSubstr("<h2 style=\"margin:0 0 4px;font-size:14px;\">Resumen de la guía</h2>\n"));
  EXPECT_THAT(html, HasSubstr("<strong style=\"font-size:12px;color:#0f172a;\">Objetivos de aprendizaje</strong>\n"));
  EXPECT_EQ(count(html, "<li>"), 1u);  // the blank objective is left out
  EXPECT_THAT(html, HasSubstr("<h2 class=\"section-title\">Guía paso a paso</h2>\n"));
  // The time is the step's own timestamp with one decimal: 2 * 1.25 gives "2.5s".
  EXPECT_THAT(html, HasSubstr("<span class=\"step-num\">2</span>\n<h3 class=\"step-title\">Paso 2</h3>\n"
                              "<span class=\"step-time\">Paso 2 · 2.5s</span>\n"));
  EXPECT_THAT(html, HasSubstr("<div class=\"tip-box\"><strong>Consejo clave:</strong> Consejo</div>\n"));
  // Only step 1 has a tip, so step 2 must not leave an empty box. The closing quote and tag in the
  // pattern tie the match to markup, so a style rule that merely names tip-box does not count.
  EXPECT_EQ(count(html, "tip-box\"><strong>"), 1u);
  EXPECT_THAT(html, HasSubstr("<h2 class=\"section-title\">Glosario de conceptos</h2>\n<div class=\"glossary-grid\">\n"
                              "<div class=\"glossary-card\">\n<div class=\"glossary-term\">ERP</div>\n"
                              "<p class=\"glossary-def\">Sistema</p>\n"));
  // No step has a screenshot path, so the image wrapper must be absent altogether. As above, the
  // quote and bracket restrict the check to markup.
  EXPECT_THAT(html, Not(HasSubstr("shot-wrap\">")));
  // The page is the document's main landmark (readers jump straight to it).
  EXPECT_THAT(html, HasSubstr("<body>\n<main class=\"page\">\n<header class=\"cover\">"));
  EXPECT_TRUE(base::EndsWith(html, "</main>\n</body>\n</html>\n"));

  // The same guide is rendered again with another language and institution, so the labels must
  // follow the guide's language field while the step texts stay as they are. Padded institution
  // and accent values are trimmed.
  g.language = "en";
  g.institution = " Acme ";
  std::string en = renderGuideHTML(false, false, " #ff0000 ", g);
  EXPECT_THAT(en, HasSubstr("<html lang=\"en\">"));
  EXPECT_THAT(en, HasSubstr("--accent: #ff0000;"));
  EXPECT_THAT(en, HasSubstr("<div class=\"institution-pill\">Acme</div>"));
  EXPECT_THAT(en, HasSubstr("<strong>Author:</strong>"));
  EXPECT_THAT(en, HasSubstr("Step-by-Step Guide"));
  EXPECT_THAT(en, HasSubstr("<strong>Pro Tip:</strong>"));
}

TEST(RenderGuideHTML, ReadingTime) {
  const struct {
    int steps;
    const char* text;
  } cases[] = {{0, "<span>2 min de lectura</span>"},
               {3, "<span>2 min de lectura</span>"},
               {4, "<span>2 min de lectura</span>"},
               {9, "<span>4 min de lectura</span>"}};
  for (const auto& c : cases)
    EXPECT_THAT(renderGuideHTML(false, false, "", guideWithSteps(c.steps)), HasSubstr(c.text));
  EduGuide en = guideWithSteps(9);
  en.language = "en";
  EXPECT_THAT(renderGuideHTML(false, false, "", en), HasSubstr("<span>4 min read</span>"));
}

TEST(RenderGuideHTML, QuizAndAnswerKeyOnlyWhenAsked) {
  EduGuide g = guideWithSteps(1);
  // The second question points at option 5 of two and has no explanation. It serves the answer key
  // check further down.
  g.quiz = {sevenOptions(), {2, "true_false", "¿Fuera?", {"V", "F"}, 5, ""}};
  // The answer key depends on the quiz flag: asking for the key alone gives neither block. The
  // checks look for the class attribute rather than the bare class name, which a style sheet may
  // also contain.
  EXPECT_THAT(renderGuideHTML(false, true, "", g), Not(HasSubstr("class=\"quiz-block\"")));
  EXPECT_THAT(renderGuideHTML(false, true, "", g), Not(HasSubstr("class=\"answers-block\"")));
  std::string quizOnly = renderGuideHTML(true, false, "", g);
  EXPECT_THAT(quizOnly,
              HasSubstr("<section class=\"quiz-block\">\n<h2 class=\"section-title\">Cuestionario de repaso</h2>"));
  EXPECT_THAT(quizOnly, Not(HasSubstr("class=\"answers-block\"")));

  std::string html = renderGuideHTML(true, true, "", g);
  EXPECT_THAT(html, HasSubstr("<p class=\"quiz-q-title\">1. ¿Cuál?</p>\n<ul class=\"quiz-opts\">\n"
                              "<li><span class=\"opt-letter\">A</span><span>a</span></li>\n"));
  // Letters run out after F, the sixth option, and the seventh is labelled by its position.
  EXPECT_THAT(html, HasSubstr("<li><span class=\"opt-letter\">F</span><span>f</span></li>\n"
                              "<li><span class=\"opt-letter\">7</span><span>séptima</span></li>\n"));
  EXPECT_THAT(html, HasSubstr("<h2 class=\"section-title\">Hoja de respuestas (docente / evaluador)</h2>"));
  // The label in the key must match the one printed beside the option, so the seventh answer reads
  // "7)" in both places. The explanation follows in a div of its own, which is left out when the
  // text is empty, as for question 2.
  EXPECT_THAT(html, HasSubstr("<div class=\"ans-item\">\n<strong>1. 7) séptima</strong>\n"
                              "<div style=\"color:#475569;margin-top:2px;\">La séptima</div>\n</div>"));
  EXPECT_THAT(html, HasSubstr("<div class=\"ans-item\">\n<strong>2. A) </strong>\n</div>"));  // index out of range

  // With no questions the section goes away even though both flags are set, so no heading stands
  // over an empty list.
  g.quiz.clear();
  EXPECT_THAT(renderGuideHTML(true, true, "", g), Not(HasSubstr("class=\"quiz-block\"")));
}

class Screenshots : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Writes the bytes into the test's folder and returns the full path, ready to be used as a
  // screenshot path. The content need not be a real image, since the type is taken from the
  // extension and the bytes are only encoded.
  std::string image(const std::string& name, const std::string& bytes) {
    std::string p = dir.file(name);
    testing::WriteFile(p, bytes);
    return p;
  }
};

TEST_F(Screenshots, DataURIByExtension) {
  const struct {
    const char* name;
    const char* want;
  } cases[] = {{"a.png", "data:image/png;base64,"},   {"b.JPG", "data:image/jpeg;base64,"},
               {"c.jpeg", "data:image/jpeg;base64,"}, {"d.WebP", "data:image/webp;base64,"},
               {"noext", "data:image/png;base64,"},   {"e.gif", "data:image/png;base64,"}};
  // The extension is compared without regard to case. A missing or unlisted one, such as .gif, is
  // labelled PNG. The payload is the base64 of the four bytes "abcd".
  for (const auto& c : cases) EXPECT_EQ(readImageAsDataURI(image(c.name, "abcd")), std::string(c.want) + "YWJjZA==");
  // The dot belongs to the folder name, so the file counts as having no extension.
  EXPECT_EQ(readImageAsDataURI(image("x.y/noext", "ab")), "data:image/png;base64,YWI=");
  // An empty file, a missing file and a blank path all give an empty string, which the page
  // renderer takes as "no image" instead of failing.
  EXPECT_EQ(readImageAsDataURI(image("empty.png", "")), "");
  EXPECT_EQ(readImageAsDataURI(dir.file("missing.png")), "");
  EXPECT_EQ(readImageAsDataURI("  "), "");
}

TEST_F(Screenshots, ImageBlockAndMarker) {
  EduGuide g = guideWithSteps(3);
  g.steps[0].screenshot_path = image("s1.png", "png");
  // The box holds fractions of the picture as left, top, width and height. The page turns them
  // into percentages with two decimals, so 0.125 becomes 12.50%, and the marker keeps its place at
  // whatever size the image is shown.
  g.steps[0].highlight_box = api::HighlightBox{0.1, 0.25, 0.5, 0.125};
  g.steps[1].screenshot_path = image("s2.jpg", "jpg");
  g.steps[1].highlight_box = api::HighlightBox{0.1, 0.1, 0, 0.5};  // no width: no marker
  g.steps[2].screenshot_path = image("s3.png", "");  // empty file: no image
  std::string html = renderGuideHTML(false, false, "", g);
  // Of three steps, two have image bytes and one of those has a usable box, hence two wrappers and
  // a single marker.
  EXPECT_EQ(count(html, "<div class=\"shot-wrap\">"), 2u);
  EXPECT_THAT(
      html, HasSubstr("<div class=\"shot-wrap\">\n<div class=\"shot-inner\">\n"
                      "<img src=\"data:image/png;base64,cG5n\" alt=\"Paso 1\" />\n"
                      "<div class=\"shot-marker\" style=\"left:10.00%;top:25.00%;width:50.00%;height:12.50%;\"></div>\n"
                      "</div>\n</div>\n"));
  EXPECT_THAT(html, HasSubstr("data:image/jpeg;base64,anBn"));
  EXPECT_EQ(count(html, "<div class=\"shot-marker\""), 1u);
}

TEST(Escaping, MarkupInGuideTextsIsShownAsText) {
  EduGuide g = guideWithSteps(1);
  g.title = "<b>Alta & \"baja\"</b>";
  g.steps[0].title = "<img src=x onerror=alert(1)>";
  g.quiz = {{1, "multiple_choice", "¿Qué hace </script><script>alert(1)</script>?", {"<i>a</i>", "b"}, 0, "x"}};
  const std::string escapedTitle = "&lt;b&gt;Alta &amp; &#34;baja&#34;&lt;/b&gt;";
  // Both flags are on so that the question text reaches the page too. The guide page has no script
  // element of its own, which lets the check below demand that no <script> appears at all. The
  // accent value is no hex colour and gives way to the default.
  std::string guide = renderGuideHTML(true, true, "red;}</style><script>", g);
  EXPECT_THAT(guide, HasSubstr("<title>" + escapedTitle + "</title>"));
  EXPECT_THAT(guide, HasSubstr("<h1>" + escapedTitle + "</h1>"));
  EXPECT_THAT(guide, HasSubstr("&lt;img src=x onerror=alert(1)&gt;"));
  EXPECT_THAT(guide, Not(HasSubstr("<script>")));
  EXPECT_THAT(guide, HasSubstr("--accent: #2563eb;"));

  std::string quiz = renderInteractiveQuizHTML("\"><script>", g);
  EXPECT_THAT(quiz, HasSubstr("<title>" + escapedTitle + " — Quiz</title>"));
  EXPECT_THAT(quiz, HasSubstr("<h1>" + escapedTitle + " — Quiz</h1>"));
  EXPECT_THAT(quiz, HasSubstr("--accent: #2563eb;"));
  // The question cannot end the page's script element: its one end tag is the page's own.
  EXPECT_EQ(count(quiz, "</script>"), 1u);
  EXPECT_TRUE(base::EndsWith(quiz, "</script>\n</body>\n</html>\n"));
  // Inside the embedded JSON every "</" is written as "<\/". JavaScript reads that back as the
  // same text, so the student sees the question unchanged, while the HTML parser finds no end tag.
  // The opening <script> may stay.
  EXPECT_THAT(quiz, HasSubstr("¿Qué hace <\\/script><script>alert(1)<\\/script>?"));
  // Nor can a comment opener make the browser skip that end tag.
  g.quiz[0].question = "<!--<script>";
  std::string commented = renderInteractiveQuizHTML("", g);
  EXPECT_THAT(commented, Not(HasSubstr("<!--")));
  EXPECT_THAT(commented, HasSubstr("\"question\":\"<\\u0021--<script>\""));

  // The PDF header is an HTML template as well, so the title needs the same escaping there as in
  // the pages.
  EXPECT_EQ(PdfHeaderTemplate(g.title),
            "<div style=\"width:100%;font-family:'Segoe UI',sans-serif;font-size:9px;color:#94a3b8;padding:0 36px;"
            "text-align:right;\">" +
                escapedTitle + "</div>");
}

TEST(AccentColour, OnlyHexColoursReachTheStyleSheets) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"#2563EB", "#2563EB"},    {" #f0a ", "#f0a"},      {"", "#2563eb"},     {"red", "#2563eb"},
               {"#12345", "#2563eb"},     {"#1234567", "#2563eb"}, {"#ggg", "#2563eb"}, {"#fff;", "#2563eb"},
               {"rgb(1,2,3)", "#2563eb"}, {"#fff}h1{", "#2563eb"}};
  for (const auto& c : cases) EXPECT_EQ(AccentOrDefault(c.in), c.out) << c.in;
}

TEST(Export, ACssPayloadInTheAccentColourIsGoneFromBothPages) {
  testing::TempDir dir;
  Generator gen(nullptr);
  // A locator that fails keeps the test from starting a browser. Export still succeeds in that
  // case, so the pages can be read from disk.
  gen.setBrowserLocator([] { return base::Result<std::string>(base::Error("sin navegador")); });
  ExportRequest req;
  req.project_dir = dir.path();
  req.guide = guideWithSteps(1);
  req.accent_color = "red;}h1::before{content:url(http://127.0.0.1:9/leak)}";
  ASSERT_TRUE(gen.Export(base::Context::Background(), req).ok());
  // The accent passes through Export into two separate pages, so each is checked as written to
  // disk. The non-empty check comes first, because the "not found" checks would pass on a missing
  // file.
  for (const char* page : {"guide/guia_paso_a_paso.html", "guide/quiz_interactivo.html"}) {
    const std::string html = testing::ReadFileOrEmpty(dir.file(page));
    ASSERT_FALSE(html.empty()) << page;
    EXPECT_THAT(html, HasSubstr("--accent: #2563eb;")) << page;
    EXPECT_THAT(html, Not(HasSubstr("url("))) << page;
    EXPECT_THAT(html, Not(HasSubstr("127.0.0.1:9"))) << page;
    EXPECT_THAT(html, Not(HasSubstr("h1::before"))) << page;
  }
}

TEST(RenderInteractiveQuizHTML, PageTextsAndEmbeddedQuestions) {
  EduGuide g;
  // An empty guide still gives a complete page: a fallback title without the " — Quiz" suffix,
  // Spanish labels, the default accent and an empty question array that the script can loop over.
  std::string es = renderInteractiveQuizHTML("", g);
  EXPECT_THAT(es, HasSubstr("<html lang=\"es\">"));
  EXPECT_THAT(es, HasSubstr("<title>Cuestionario Educativo</title>"));
  EXPECT_THAT(es, HasSubstr("--accent: #2563eb;"));
  EXPECT_THAT(es, HasSubstr("KORVEL Studio · Evaluación Interactiva"));
  EXPECT_THAT(es, HasSubstr("id=\"studentName\" placeholder=\"Escribe tu nombre completo...\""));
  EXPECT_THAT(es, HasSubstr("Nombre del estudiante o participante (opcional)"));
  EXPECT_THAT(es, HasSubstr("<div class=\"progress-text\" id=\"progressText\">Respondidas: 0 / 0</div>"));
  EXPECT_THAT(es, HasSubstr(">Calificar cuestionario</button>"));
  EXPECT_THAT(es, HasSubstr("const QUESTIONS = [];"));
  EXPECT_THAT(es, HasSubstr("\"passed\":\"¡Aprobado!\""));

  g.language = "en";
  g.title = "CRM";
  g.institution = "Acme";
  g.quiz = {sevenOptions()};
  std::string en = renderInteractiveQuizHTML("", g);
  EXPECT_THAT(en, HasSubstr("<html lang=\"en\">"));
  EXPECT_THAT(en, HasSubstr("<title>CRM — Quiz</title>"));
  EXPECT_THAT(en, HasSubstr("<div class=\"pill\">Acme</div>"));
  EXPECT_THAT(en, HasSubstr(">Grade Quiz</button>"));
  EXPECT_THAT(en, HasSubstr("\"failed\":\"Needs Review\""));
  // The questions are embedded as compact JSON with the keys in record order. The script reads
  // them by these key names, so renaming one means changing quiz.js as well.
  EXPECT_THAT(en, HasSubstr("const QUESTIONS = [{\"id\":1,\"type\":\"multiple_choice\",\"question\":\"¿Cuál?\","
                            "\"options\":[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"séptima\"],\"correct_index\":6,"
                            "\"explanation\":\"La séptima\"}];"));
}

TEST(QuizDocument, AlphabeticalKeys) {
  EduGuide g = guideWithSteps(1);
  g.audience = "clientes";
  g.quiz = {sevenOptions()};
  base::Json doc = QuizDocument(g);
  std::vector<std::string> keys;
  // Collects the keys in the order they are stored, which is the order they are written to the
  // file. Unlike the guide record, this document sorts its top-level keys.
  for (const auto& [k, v] : doc.items()) keys.push_back(k);
  EXPECT_THAT(keys, ::testing::ElementsAre("audience", "author", "institution", "language", "questions", "title"));
  EXPECT_EQ(doc["questions"][0]["correct_index"], 6);
}

TEST(PdfPrint, A4MarginsTemplatesAndSwitches) {
  // The parameters are checked as the browser receives them, after conversion from the print
  // options. Sizes are in inches, so 8.27 by 11.69 is A4 portrait.
  base::Json params = cdp::PrintToPDFParams(PdfPrintOptions("Guía"));
  EXPECT_EQ(params["landscape"], false);
  EXPECT_EQ(params["displayHeaderFooter"], true);
  EXPECT_EQ(params["printBackground"], true);
  EXPECT_DOUBLE_EQ(params["paperWidth"].get<double>(), 8.27);
  EXPECT_DOUBLE_EQ(params["paperHeight"].get<double>(), 11.69);
  EXPECT_DOUBLE_EQ(params["marginTop"].get<double>(), 0.45);
  // Top and bottom margins leave the room in which the header and footer are drawn, so shrinking
  // them can push those texts into the page content.
  EXPECT_DOUBLE_EQ(params["marginBottom"].get<double>(), 0.55);
  EXPECT_DOUBLE_EQ(params["marginLeft"].get<double>(), 0.48);
  EXPECT_DOUBLE_EQ(params["marginRight"].get<double>(), 0.48);
  EXPECT_FALSE(params.contains("scale"));
  // The browser then answers with a stream handle to read the PDF from in pieces, instead of one
  // large base64 string.
  EXPECT_EQ(params["transferMode"], "ReturnAsStream");
  // Chrome fills the elements with the classes pageNumber and totalPages on each printed page, so
  // those class names must stay exactly as they are. The line breaks and tabs are part of the
  // compared string.
  EXPECT_EQ(params["footerTemplate"],
            "<div style=\"width:100%;font-family:'Segoe UI',sans-serif;font-size:9px;color:#64748b;padding:0 36px;"
            "display:flex;justify-content:space-between;\">\n\t\t<span>KORVEL Studio · Guía Educativa</span>\n\t\t"
            "<span>Página <span class=\"pageNumber\"></span> de <span class=\"totalPages\"></span></span>\n\t</div>");
  // A title of 100 characters is cut to 69 plus the ellipsis, 70 in all.
  std::string longTitle(100, 'x');
  EXPECT_THAT(PdfHeaderTemplate(longTitle), HasSubstr(">" + std::string(69, 'x') + "…</div>"));

  std::vector<std::string> names;
  for (const auto& s : PdfBrowserSwitches()) names.push_back(s.name);
  EXPECT_THAT(names, ::testing::ElementsAre("disable-gpu", "no-first-run", "no-default-browser-check"));
}

TEST(FileURL, AbsolutePathsBecomeFileAddresses) {
  EXPECT_EQ(FileURL("/home/ana/guide/guia.html"), "file:///home/ana/guide/guia.html");
  // Backslashes turn into slashes, and a drive path gets a third slash because it does not start
  // with one itself.
  EXPECT_EQ(FileURL("C:\\Users\\Ana\\guia.html"), "file:///C:/Users/Ana/guia.html");
  // A raw "#" or "?" would end the path and start a fragment or query, and a raw "%" would be read
  // as an escape, so the browser would open another file. Spaces are encoded too, while the
  // slashes between folders stay.
  EXPECT_EQ(FileURL("/home/ana/Videos/KORVEL Studio/a#1?%/g.html"),
            "file:///home/ana/Videos/KORVEL%20Studio/a%231%3F%25/g.html");
  EXPECT_EQ(FileURL("/tmp/año/g.html"), "file:///tmp/año/g.html");
}

TEST(Export, WithoutBrowserWritesTheOtherFilesAndWarns) {
  testing::TempDir dir;
  Generator gen(nullptr);
  gen.setBrowserLocator(
      [] { return base::Result<std::string>(base::Error("no se encontró Chrome ni Edge para renderizar PDF")); });
  ExportRequest req;
  req.project_dir = dir.path();
  req.guide = guideWithSteps(3);
  req.guide.quiz = {sevenOptions()};
  std::vector<int> percents;
  // The callback runs within the Export call and collects the percentages in order, which the
  // check at the end compares as a whole.
  auto res = gen.Export(base::Context::Background(), req,
                        [&](const std::string&, const std::string&, int p) { percents.push_back(p); });
  ASSERT_TRUE(res.ok()) << res.error().text();
  EXPECT_FALSE(res->pdf_generated);
  EXPECT_EQ(res->pdf_path, "");
  // The locator's message is quoted inside the warning, so the user learns the cause along with
  // the way to print by hand.
  EXPECT_EQ(res->warning,
            "No se pudo generar el PDF automáticamente (no se encontró Chrome ni Edge para renderizar PDF). Puedes "
            "abrir guia_paso_a_paso.html e imprimir a PDF.");
  EXPECT_EQ(res->steps_count, 3);
  EXPECT_EQ(res->questions_count, 1);
  const std::string guideDir = base::AbsPath(dir.file("guide"));
  EXPECT_EQ(res->guide_html_path, guideDir + "/guia_paso_a_paso.html");
  EXPECT_EQ(res->quiz_html_path, guideDir + "/quiz_interactivo.html");
  EXPECT_EQ(res->quiz_json_path, guideDir + "/quiz_educativo.json");
  // The files must equal what the renderers return, byte for byte. The request leaves the quiz and
  // key flags and the accent unset, which amounts to false, false and the default colour, so the
  // guide page has no quiz although the guide does.
  EXPECT_EQ(testing::ReadFileOrEmpty(res->guide_html_path), renderGuideHTML(false, false, "#2563eb", req.guide));
  EXPECT_EQ(testing::ReadFileOrEmpty(res->quiz_html_path), renderInteractiveQuizHTML("#2563eb", req.guide));
  EXPECT_EQ(testing::ReadFileOrEmpty(res->quiz_json_path), base::DumpJson(QuizDocument(req.guide)));
  // Export also stores the guide itself, so what is on disk matches the pages just written.
  EXPECT_EQ(testing::ReadFileOrEmpty(guideJSONPath(dir.path())), base::DumpJson(req.guide.toJson()));
  EXPECT_FALSE(base::PathExists(guideDir + "/guia_paso_a_paso.pdf"));
  // Progress reaches 100 even though the PDF step failed, so a progress bar does not hang at 75.
  EXPECT_THAT(percents, ::testing::ElementsAre(15, 35, 55, 75, 100));
  EXPECT_THAT(base::DumpJson(res->toJson()), HasSubstr("\"warning\""));

  EXPECT_EQ(gen.Export(base::Context::Background(), {}).error().text(), "carpeta de proyecto requerida");
}

TEST(Export, UnwritableGuideFolderIsReported) {
  testing::TempDir dir;
  // A plain file takes the folder's name, so creating the folder fails whatever rights the user
  // running the tests has.
  testing::WriteFile(dir.file("guide"), "a file where the folder should be");
  Generator gen(nullptr);
  ExportRequest req;
  req.project_dir = dir.path();
  EXPECT_FALSE(gen.Export(base::Context::Background(), req).ok());
}

}  // namespace
}  // namespace korvel::eduguide
