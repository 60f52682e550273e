// Educational guides from the page: thin calls into the guide Generator with
// the shell's context and progress to the page. Every folder and screenshot
// must be a project's own; an export holds its project's job slot, and both
// a generation and an export can be stopped with CancelJob.
#include "app/app.h"
#include "eduguide/generator.h"
#include "eduguide/texts.h"

namespace korvel::app {

namespace {

// The guide with every screenshot checked to lie inside the projects folder.
base::Result<eduguide::EduGuide> containedGuide(const PathGuard& paths, const eduguide::EduGuide& guide) {
  eduguide::EduGuide inside = guide;
  for (auto& step : inside.steps) {
    TRY(step.screenshot_path, paths.projectFile(step.screenshot_path));
  }
  return inside;
}

}  // namespace

base::Result<eduguide::EduGuide> App::GenerateEduGuide(const eduguide::GenerateRequest& req) {
  eduguide::GenerateRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir, eduguide::kSelectProjectFirst));
  JobGroup::Job job = cancellableCalls_.Start(baseContext());
  return endedByUser(eduGuide_->Generate(job.ctx(), inside, pageProgress()), job, kGuideGenerationCanceled);
}

base::Result<eduguide::EduGuide> App::LoadEduGuide(const std::string& projectDir) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  return eduGuide_->Load(dir);
}

base::Error App::SaveEduGuide(const std::string& projectDir, const eduguide::EduGuide& guide) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  TRY(eduguide::EduGuide inside, containedGuide(paths_, guide));
  return eduGuide_->Save(dir, inside);
}

base::Result<std::string> App::RecaptureGuideFrame(const std::string& projectDir, int stepId, double seconds) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  return eduGuide_->RecaptureFrame(baseContext(), dir, stepId, seconds);
}

base::Result<eduguide::ExportResult> App::ExportEduGuide(const eduguide::ExportRequest& req) {
  eduguide::ExportRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir));
  TRY(inside.guide, containedGuide(paths_, req.guide));
  TRY(JobSlot::Job job, projectJobs_.Start(inside.project_dir, baseContext(), kJobGuideExport));
  auto exported = endedByUser(eduGuide_->Export(job.ctx(), inside, pageProgress()), job, kGuideExportCanceled);
  if (exported.ok()) addRecentFile(exported->pdf_path);
  return exported;
}

}  // namespace korvel::app
