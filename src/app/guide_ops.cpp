// Educational guides from the page: thin calls into the guide Generator with
// the shell's context and progress to the page. Guide work cannot be
// cancelled from the page; it ends with the studio.
#include "app/app.h"
#include "eduguide/generator.h"

namespace korvel::app {

inline constexpr const char* kGuidesUnavailable = "el generador de guías no está disponible";

namespace {

base::Context guideContext(const App& app) { return app.shellContext().value_or(base::Context::Background()); }

}  // namespace

base::Result<eduguide::EduGuide> App::GenerateEduGuide(const eduguide::GenerateRequest& req) {
  if (!eduGuide) return base::Error(kGuidesUnavailable);
  return eduGuide->Generate(guideContext(*this), req, pageProgress());
}

base::Result<eduguide::EduGuide> App::LoadEduGuide(const std::string& projectDir) {
  if (!eduGuide) return base::Error(kGuidesUnavailable);
  return eduGuide->Load(projectDir);
}

base::Error App::SaveEduGuide(const std::string& projectDir, const eduguide::EduGuide& guide) {
  if (!eduGuide) return base::Error(kGuidesUnavailable);
  return eduGuide->Save(projectDir, guide);
}

base::Result<std::string> App::RecaptureGuideFrame(const std::string& projectDir, int stepId, double seconds) {
  if (!eduGuide) return base::Error(kGuidesUnavailable);
  return eduGuide->RecaptureFrame(guideContext(*this), projectDir, stepId, seconds);
}

base::Result<eduguide::ExportResult> App::ExportEduGuide(const eduguide::ExportRequest& req) {
  if (!eduGuide) return base::Error(kGuidesUnavailable);
  return eduGuide->Export(guideContext(*this), req, pageProgress());
}

}  // namespace korvel::app
