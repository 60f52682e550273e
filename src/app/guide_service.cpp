/*
 * Answers the page's calls on educational guides, passing them to eduguide::Generator once the
 * path guard has resolved the project folder. Generations are jobs in this service's own group,
 * while exports sit in the host's per-project slots, so stopping the work means going to both
 * places. Loading, saving and recapturing a frame start no job.
 */
#include "app/guide_service.h"

#include "app/bind_method.h"
#include "app/texts.h"
#include "eduguide/generator.h"
#include "eduguide/texts.h"

namespace korvel::app {

namespace {

// The guide with every screenshot checked to lie inside the projects folder.
base::Result<eduguide::EduGuide> containedGuide(const PathGuard& paths, const eduguide::EduGuide& guide) {
  // Works on a copy because the caller's guide is const; each step gets its resolved path. A blank
  // screenshot stays blank, so steps without a picture pass, and the first refused path ends the
  // whole check with its error.
  eduguide::EduGuide inside = guide;
  for (auto& step : inside.steps) {
    TRY(step.screenshot_path, paths.projectFile(step.screenshot_path));
  }
  return inside;
}

}  // namespace

GuideService::GuideService(ServiceHost& host, std::shared_ptr<eduguide::Generator> guides)
    : host_(host), guides_(std::move(guides)) {}

void GuideService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "GenerateEduGuide", &GuideService::GenerateEduGuide),
                                bind(*this, "LoadEduGuide", &GuideService::LoadEduGuide),
                                bind(*this, "SaveEduGuide", &GuideService::SaveEduGuide),
                                bind(*this, "RecaptureGuideFrame", &GuideService::RecaptureGuideFrame),
                                bind(*this, "ExportEduGuide", &GuideService::ExportEduGuide),
                            });
}

// The project slots are shared with other features, hence the filter by kind: a render in progress
// must survive this call. The inherited Shutdown comes through here too.
void GuideService::CancelJobs() {
  host_.projectJobs().CancelIf([](const std::string& kind) { return kind == kJobGuideExport; });
  generations_.CancelAll();
}

base::Result<eduguide::EduGuide> GuideService::GenerateEduGuide(const eduguide::GenerateRequest& req) {
  eduguide::GenerateRequest inside = req;
  TRY(inside.project_dir, host_.paths().projectFolder(req.project_dir, eduguide::kSelectProjectFirst));
  // The job is a named local so that it lasts through Generate, which uses its context, and is
  // still there for EndedByUser.
  JobGroup::Job job = generations_.Start(host_.baseContext());
  return EndedByUser(guides_->Generate(job.ctx(), inside, host_.pageProgress()), job, kGuideGenerationCanceled);
}

base::Result<eduguide::EduGuide> GuideService::LoadEduGuide(const std::string& projectDir) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  return guides_->Load(dir);
}

base::Error GuideService::SaveEduGuide(const std::string& projectDir, const eduguide::EduGuide& guide) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  // Checked before Save, so one refused screenshot leaves the stored guide untouched.
  TRY(eduguide::EduGuide inside, containedGuide(host_.paths(), guide));
  return guides_->Save(dir, inside);
}

base::Result<std::string> GuideService::RecaptureGuideFrame(const std::string& projectDir, int stepId, double seconds) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  // Runs under the host's base context, so CancelJobs does not end it.
  return guides_->RecaptureFrame(host_.baseContext(), dir, stepId, seconds);
}

base::Result<eduguide::ExportResult> GuideService::ExportEduGuide(const eduguide::ExportRequest& req) {
  eduguide::ExportRequest inside = req;
  TRY(inside.project_dir, host_.paths().projectFolder(req.project_dir));
  TRY(inside.guide, containedGuide(host_.paths(), req.guide));
  // The slot is taken last, after the folder and the screenshots are accepted, so a refused
  // request never occupies it. It stays held until the method returns.
  TRY(JobSlot::Job job, host_.projectJobs().Start(inside.project_dir, host_.baseContext(), kJobGuideExport));
  auto exported = EndedByUser(guides_->Export(job.ctx(), inside, host_.pageProgress()), job, kGuideExportCanceled);
  if (exported.ok()) host_.addRecentFile(exported->pdf_path);
  return exported;
}

}  // namespace korvel::app
