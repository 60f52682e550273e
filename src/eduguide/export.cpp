// Generator::Export: the teaching package in the project's "guide" folder.
#include <fmt/printf.h>

#include "base/files.h"
#include "base/text.h"
#include "eduguide/generator.h"
#include "eduguide/html_render.h"
#include "eduguide/pdf_print.h"

namespace korvel::eduguide {

using base::Error;
using base::JoinPath;
using base::Result;

namespace {

void report(const ProgressFunc& progress, const std::string& title, const std::string& detail, int percent) {
  if (progress) progress(title, detail, percent);
}

}  // namespace

Result<ExportResult> Generator::Export(const base::Context& ctx, const ExportRequest& req,
                                       const ProgressFunc& progress) const {
  if (base::TrimSpace(req.project_dir).empty()) return Error("carpeta de proyecto requerida");
  const std::string guideDir = base::AbsPath(JoinPath(req.project_dir, kGuideFolder));
  RETURN_IF_ERROR(base::MkdirAll(guideDir));
  std::string accent = base::TrimSpace(req.accent_color);
  if (accent.empty()) accent = kDefaultAccent;
  const EduGuide& guide = req.guide;

  report(progress, "Guardando cambios...", "Actualizando edu_guide.json antes de exportar", 15);
  (void)Save(req.project_dir, guide);  // the package is still worth making without it

  report(progress, "Maquetando guía ilustrada...", "Incrustando capturas HD, objetivos, pasos y glosario", 35);
  const std::string guideHTML = JoinPath(guideDir, "guia_paso_a_paso.html");
  if (Error err = base::WriteFileAtomic(
          guideHTML, renderGuideHTML(req.include_quiz_in_pdf, req.include_answers_in_pdf, accent, guide), 0644)) {
    return base::Errorf("no se pudo guardar guia_paso_a_paso.html: %w", err);
  }

  report(progress, "Generando Quiz Interactivo HTML5...", "Creando cuestionario autónomo con evaluación instantánea", 55);
  const std::string quizHTML = JoinPath(guideDir, "quiz_interactivo.html");
  if (Error err = base::WriteFileAtomic(quizHTML, renderInteractiveQuizHTML(accent, guide), 0644)) {
    return base::Errorf("no se pudo guardar quiz_interactivo.html: %w", err);
  }

  const std::string quizJSON = JoinPath(guideDir, "quiz_educativo.json");
  (void)base::WriteJsonFile(quizJSON, quizDocument(guide), 0644);

  report(progress, "Compilando documento PDF...", "Renderizando manual ilustrado en alta resolución (A4)", 75);
  ExportResult result;
  const std::string pdf = JoinPath(guideDir, "guia_paso_a_paso.pdf");
  if (Error err = renderHTMLFileToPDF(ctx, guideHTML, pdf, guide.title, locateBrowser_)) {
    result.pdf_generated = false;
    result.warning = fmt::sprintf(
        "No se pudo generar el PDF automáticamente (%s). Puedes abrir guia_paso_a_paso.html e imprimir a PDF.",
        err.text());
  } else {
    result.pdf_generated = true;
    result.pdf_path = pdf;
  }
  result.guide_html_path = guideHTML;
  result.quiz_html_path = quizHTML;
  result.quiz_json_path = quizJSON;
  result.steps_count = static_cast<int>(guide.steps.size());
  result.questions_count = static_cast<int>(guide.quiz.size());
  report(progress, "¡Exportación completada!", "Guía PDF y Quiz Interactivo guardados en tu proyecto", 100);
  return result;
}

}  // namespace korvel::eduguide
