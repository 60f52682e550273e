// Generator::Export: the teaching package in the project's "guide" folder.
#include <fmt/printf.h>

#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "eduguide/generator.h"
#include "eduguide/html_render.h"
#include "eduguide/pdf_print.h"
#include "eduguide/texts.h"
#include "project/files.h"

namespace korvel::eduguide {

using base::Error;
using base::JoinPath;
using base::Result;

namespace {

// Callers may pass no callback, and calling an empty std::function throws, so this check lets the
// steps below report without testing it themselves.
void report(const ProgressFunc& progress, const std::string& title, const std::string& detail, int percent) {
  if (progress) progress(title, detail, percent);
}

}  // namespace

Result<ExportResult> Generator::Export(const base::Context& ctx, const ExportRequest& req,
                                       const ProgressFunc& progress) const {
  if (req.project_dir.empty()) return Error(kProjectDirRequired);
  // An absolute folder makes the paths derived from it, including those handed back in the result,
  // independent of the current directory.
  const std::string guideDir = base::AbsPath(JoinPath(req.project_dir, project::kGuideFolder));
  RETURN_IF_ERROR(base::MkdirAll(guideDir));
  const std::string accent = req.accent_color.empty() ? std::string(kDefaultAccent) : req.accent_color;
  const EduGuide& guide = req.guide;

  // The package is written under temporary names beside its files and renamed
  // into place only once every part is done: a failed or cancelled export
  // leaves the previous package as it was, never half of a new one.
  const std::string guideHTML = JoinPath(guideDir, project::kGuideHtmlFile);
  const std::string quizHTML = JoinPath(guideDir, project::kQuizHtmlFile);
  const std::string quizJSON = JoinPath(guideDir, project::kQuizJsonFile);
  const std::string pdf = JoinPath(guideDir, project::kGuidePdfFile);
  // `written` tells the rename loop which partial files are complete; a part where it stays false
  // is skipped there.
  struct Part {
    std::string partial, final;
    bool written = false;
  };
  // The order counts twice: the references below pick parts by index, and the rename loop follows
  // it, so the PDF comes last.
  std::vector<Part> parts = {{base::TempSiblingPath(guideHTML), guideHTML},
                             {base::TempSiblingPath(quizHTML), quizHTML},
                             {base::TempSiblingPath(quizJSON), quizJSON},
                             {base::TempSiblingPath(pdf), pdf}};
  // Runs on each return from here on, early errors included. It is declared after `parts`, so it
  // runs before the vector it refers to is destroyed. A successful rename has already used up the
  // temporary name, which leaves only the unused partials to remove.
  base::ScopeExit dropPartials([&parts] {
    for (const auto& p : parts)
      base::IgnoreError(base::RemoveFile(p.partial),
                        "a partial file left behind is a hidden temporary name, never the export");
  });
  // The rename loop compares addresses with these references into the vector, so `parts` must not
  // grow or be reordered after this.
  Part& guidePart = parts[0];
  Part& quizPart = parts[1];
  Part& jsonPart = parts[2];
  Part& pdfPart = parts[3];

  report(progress, kSavingChangesTitle, kSavingChangesDetail, 15);
  base::IgnoreError(Save(req.project_dir, guide), "the package is still worth making without it");

  report(progress, kLayoutTitle, kLayoutDetail, 35);
  if (Error err = base::WriteNewFile(
          guidePart.partial, renderGuideHTML(req.include_quiz_in_pdf, req.include_answers_in_pdf, accent, guide),
          0644)) {
    return base::Errorf(kGuidePageSaveFailedFmt, err);
  }
  guidePart.written = true;

  report(progress, kQuizPageTitle, kQuizPageDetail, 55);
  if (Error err = base::WriteNewFile(quizPart.partial, renderInteractiveQuizHTML(accent, guide), 0644)) {
    return base::Errorf(kQuizPageSaveFailedFmt, err);
  }
  quizPart.written = true;

  // Unlike the two pages, a failed quiz JSON does not end the export: `written` stays false and
  // the rename loop passes over it.
  jsonPart.written = base::WriteNewFile(jsonPart.partial, base::DumpJson(QuizDocument(guide)), 0644).ok();

  report(progress, kPdfTitle, kPdfDetail, 75);
  ExportResult result;
  // The browser prints the partial guide page, so that page must be written before this and
  // renamed only after it. A failure becomes a warning, and the HTML parts go on without a PDF.
  if (Error err = renderHTMLFileToPDF(ctx, guidePart.partial, pdfPart.partial, guide.title, locateBrowser_)) {
    result.pdf_generated = false;
    result.warning = fmt::sprintf(kNoPdfWarningFmt, err.text());
  } else {
    pdfPart.written = true;
    result.pdf_generated = true;
    result.pdf_path = pdf;
  }
  // A stopped export is not a package without its PDF: nothing of it stays.
  if (ctx.Done()) return base::Errorf(kExportStoppedFmt, ctx.Err());

  for (auto& p : parts) {
    if (!p.written) continue;
    if (Error err = base::RenameOver(p.partial, p.final)) {
      if (&p == &guidePart) return base::Errorf(kGuidePageSaveFailedFmt, err);
      if (&p == &quizPart) return base::Errorf(kQuizPageSaveFailedFmt, err);
      // Printing had already recorded success, so a PDF that cannot be moved into place has to
      // take that back: flag and path are reset and the warning gives the cause.
      if (&p == &pdfPart) {
        result.pdf_generated = false;
        result.pdf_path.clear();
        result.warning = fmt::sprintf(kNoPdfWarningFmt, err.text());
      }
    }
  }
  result.guide_html_path = guideHTML;
  result.quiz_html_path = quizHTML;
  result.quiz_json_path = quizJSON;
  result.steps_count = static_cast<int>(guide.steps.size());
  result.questions_count = static_cast<int>(guide.quiz.size());
  report(progress, kExportDoneTitle, kExportDoneDetail, 100);
  return result;
}

}  // namespace korvel::eduguide
