// Export with the real headless browser: the four files, an A4 PDF holding the
// steps (and the answer key when asked), no profile left behind; and the
// warning when the browser is missing or fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "base/files.h"
#include "base/text.h"
#include "eduguide/generator.h"
#include "eduguide/pdf_print.h"
#include "support/test_support.h"

namespace korvel::eduguide {
namespace {

using korvel::testing::RunOutput;
using ::testing::HasSubstr;
using ::testing::Not;

// Exports a fixed sample guide and reads the resulting PDF back with pdfinfo and pdftotext, so the
// checks see what a reader would see on the page. Export returns ok even when no PDF could be
// made, and then reports it through pdf_generated and a warning while the HTML and JSON files are
// still written. Two tests replace the browser search through setBrowserLocator to reach that
// path. TMPDIR points at a folder owned by the fixture, which makes leftover browser profiles
// countable.
base::Context bg() { return base::Context::Background(); }

// The title contains markup so that a test can tell whether it is printed as text or taken as
// HTML. The single quiz question has its answer at index 1, counted from zero, which is the second
// option and prints as "B)".
EduGuide sampleGuide() {
  EduGuide g;
  g.title = "<b>Alta</b> de clientes";
  g.subtitle = "Manual práctico";
  g.language = "es";
  g.author = "Ana";
  g.generated_at = "01/02/2026 09:05";
  g.summary = "Cómo dar de alta un cliente.";
  g.objectives = {"Dar de alta clientes"};
  const char* titles[] = {"Abrir el módulo de clientes", "Completar la ficha nueva", "Guardar el registro final"};
  for (int i = 0; i < 3; ++i) {
    GuideStep s;
    s.id = i + 1;
    s.title = titles[i];
    s.description = "Descripción del paso " + std::to_string(i + 1);
    s.timestamp_sec = i * 2 + 0.9;
    g.steps.push_back(s);
  }
  g.glossary = {{"Ficha", "Registro de un cliente"}};
  g.quiz = {
      {1, "multiple_choice", "¿Qué se abre primero?", {"La ficha", "El módulo de clientes"}, 1, "Primero el módulo"}};
  return g;
}

// The temporary folder is the test's own, so leftover profiles can be counted.
class ExportPdf : public ::testing::Test {
 protected:
  // This has to be set before Export runs, since the profile folders are looked for only under
  // this path.
  void SetUp() override { setenv("TMPDIR", tmp.path().c_str(), 1); }
  void TearDown() override { unsetenv("TMPDIR"); }
  // Counts the entries whose names start with the profile prefix; anything else in the folder is
  // ignored.
  size_t leftoverProfiles() const {
    size_t n = 0;
    for (const auto& name : base::ListDir(tmp.path())) n += base::StartsWith(name, "korvel-pdf-") ? 1 : 0;
    return n;
  }
  korvel::testing::TempDir tmp;
  // Kept apart from the temporary folder, so the exported files and the profiles never share a
  // directory.
  korvel::testing::TempDir root;
};

TEST_F(ExportPdf, WritesFourFilesAndAnA4PdfWithTheStepsAndAnswerKey) {
  // A folder name a bare file address would misread.
  const std::string project = root.file("KORVEL Studio/proyecto #1");
  ASSERT_FALSE(base::MkdirAll(project));
  // No cloud client is needed, because the guide to export travels in the request.
  Generator gen(nullptr);
  ExportRequest req;
  req.project_dir = project;
  req.guide = sampleGuide();
  req.include_quiz_in_pdf = true;
  req.include_answers_in_pdf = true;
  auto res = gen.Export(bg(), req);
  ASSERT_TRUE(res.ok()) << res.error().text();
  // Checked apart from res.ok(), which also holds when the PDF failed; the warning is printed to
  // give the cause.
  ASSERT_TRUE(res->pdf_generated) << res->warning;
  EXPECT_EQ(res->warning, "");
  EXPECT_EQ(res->pdf_path, base::AbsPath(project + "/guide/guia_paso_a_paso.pdf"));
  for (const auto& p : {res->pdf_path, res->guide_html_path, res->quiz_html_path, res->quiz_json_path}) {
    EXPECT_GT(base::FileSize(p), 0) << p;
  }
  EXPECT_TRUE(base::IsRegularFile(guideJSONPath(project)));

  std::string info = RunOutput("pdfinfo", {res->pdf_path});
  EXPECT_THAT(info, HasSubstr("(A4)")) << info;
  // The final "-" sends the text to standard output, and -layout keeps the words placed as they
  // are on the page.
  std::string text = RunOutput("pdftotext", {"-layout", res->pdf_path, "-"});
  for (const auto& s : req.guide.steps) EXPECT_THAT(text, HasSubstr(s.title));
  EXPECT_THAT(text, HasSubstr("Hoja de respuestas (docente / evaluador)"));
  // Question 1 with answer index 1 gives the letter B followed by that option's text.
  EXPECT_THAT(text, HasSubstr("1. B) El módulo de clientes"));
  EXPECT_THAT(text, HasSubstr("<b>Alta</b> de clientes"));  // the header shows the title as typed
  EXPECT_THAT(text, HasSubstr("KORVEL Studio · Guía Educativa"));
  // The total number of pages is left out, so a change in layout that adds a page does not break
  // the test.
  EXPECT_THAT(text, HasSubstr("Página 1 de"));
  EXPECT_EQ(leftoverProfiles(), 0u);
}

TEST_F(ExportPdf, WithoutAnswersAskedThePdfHasNoAnswerKey) {
  Generator gen(nullptr);
  ExportRequest req;
  req.project_dir = root.path();
  req.guide = sampleGuide();
  // Only the quiz is asked for; include_answers_in_pdf keeps its default.
  req.include_quiz_in_pdf = true;
  auto res = gen.Export(bg(), req);
  ASSERT_TRUE(res.ok()) << res.error().text();
  ASSERT_TRUE(res->pdf_generated) << res->warning;
  std::string text = RunOutput("pdftotext", {res->pdf_path, "-"});
  // Finding the quiz first gives the next check its meaning: the answer key is absent although the
  // questions were printed.
  EXPECT_THAT(text, HasSubstr("Cuestionario de repaso"));
  EXPECT_THAT(text, Not(HasSubstr("Hoja de respuestas")));
}

TEST_F(ExportPdf, NoBrowserOnThisMachineGivesTheWarningAndTheOtherFiles) {
  Generator gen(nullptr);
  // The search of a machine without any browser: nothing on PATH, no install folders.
  gen.setBrowserLocator([] { return FindHeadlessBrowserIn("", {}, WindowsBrowserPaths()); });
  ExportRequest req;
  req.project_dir = root.path();
  req.guide = sampleGuide();
  auto res = gen.Export(bg(), req);
  ASSERT_TRUE(res.ok()) << res.error().text();
  EXPECT_FALSE(res->pdf_generated);
  EXPECT_EQ(res->pdf_path, "");
  // The part in brackets is the reason the browser search gave, and the rest tells the user how to
  // print the HTML by hand.
  EXPECT_EQ(res->warning,
            "No se pudo generar el PDF automáticamente (no se encontró Chrome ni Edge para renderizar PDF). Puedes "
            "abrir guia_paso_a_paso.html e imprimir a PDF.");
  for (const auto& p : {res->guide_html_path, res->quiz_html_path, res->quiz_json_path}) {
    EXPECT_GT(base::FileSize(p), 0) << p;
  }
  // An empty pdf_path alone would not rule out a file left on disk.
  EXPECT_FALSE(base::PathExists(root.file("guide/guia_paso_a_paso.pdf")));
}

TEST_F(ExportPdf, ABrowserThatFailsToStartLeavesNoProfileBehind) {
  const std::string fake = root.file("fake-browser");
  korvel::testing::WriteFile(fake, "#!/bin/sh\necho 'cannot start' >&2\nexit 3\n");
  // The script needs its execute bit to be started as a program.
  ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
  Generator gen(nullptr);
  gen.setBrowserLocator([fake] { return base::Result<std::string>(fake); });
  ExportRequest req;
  req.project_dir = root.file("project");
  req.guide = sampleGuide();
  auto res = gen.Export(bg(), req);
  ASSERT_TRUE(res.ok()) << res.error().text();
  EXPECT_FALSE(res->pdf_generated);
  // Only the opening is compared, because the reason in brackets depends on how the browser
  // failed.
  EXPECT_THAT(res->warning, ::testing::StartsWith("No se pudo generar el PDF automáticamente ("));
  EXPECT_EQ(leftoverProfiles(), 0u);
  EXPECT_TRUE(base::IsRegularFile(res->quiz_html_path));
}

}  // namespace
}  // namespace korvel::eduguide
