// Dubbing from the page: the dub store calls, and the three jobs (translation,
// voices, render). One dubbing job runs at a time: starting a job cancels the
// one before it, and CancelDubbing cancels the one running. A job that ends
// forgets the held cancel only when it is still its own, so the end of a
// cancelled job never drops the cancel of the job that replaced it.
#include "app/app.h"
#include "base/text.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "project/dub_folders.h"

namespace korvel::app {

base::ProgressFunc App::pageProgress() {
  return [this](const std::string& title, const std::string& detail, int percent) {
    emitProgress(title, detail, percent);
  };
}

template <typename Call>
auto App::runDubbingJob(Call call) {
  JobSlot::Job job = dubbingJob_.Replace(baseContext(), "doblaje");
  return call(job.ctx());
}

std::vector<dubbing::LanguageOption> App::GetDubLanguages() { return dubbing::SupportedLanguages(); }

base::Result<std::vector<dubbing::DubSummary>> App::ListProjectDubs(const std::string& projectDir) {
  // No project chosen yet: there is nothing to list, which is not an error.
  if (base::TrimSpace(projectDir).empty()) return std::vector<dubbing::DubSummary>{};
  TRY(std::string dir, paths_.projectFolder(projectDir));
  return dubbing_->ListDubs(dir);
}

base::Result<dubbing::DubProject> App::LoadProjectDub(const std::string& projectDir, const std::string& code) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  return dubbing_->LoadDub(dir, code);
}

base::Error App::SaveProjectDub(const dubbing::DubProject& project) {
  dubbing::DubProject inside = project;
  TRY(inside.project_dir, paths_.projectFolder(project.project_dir));
  // The stored paths are read again later (clips by the render, files by the page).
  for (const std::string* path :
       {&project.output_video_path, &project.subtitles_srt_path, &project.subtitles_vtt_path}) {
    RETURN_IF_ERROR(paths_.inputFile(*path).error());
  }
  for (const auto& seg : project.segments) RETURN_IF_ERROR(paths_.inputFile(seg.audio_path).error());
  return dubbing_->SaveDub(inside);
}

// A dub's folder goes to the Trash like a project (trash_ops.cpp).
base::Error App::DeleteProjectDub(const std::string& projectDir, const std::string& code) {
  TRY(std::string dir, paths_.projectFolder(projectDir));
  return removeToTrash(project::dubLangDir(dir, code));
}

base::Result<dubbing::DubProject> App::TranslateProjectDub(const dubbing::TranslateRequest& req) {
  dubbing::TranslateRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir, dubbing::kSelectProjectFirst));
  return runDubbingJob([&](const base::Context& ctx) { return dubbing_->Translate(ctx, inside, pageProgress()); });
}

base::Result<dubbing::DubProject> App::GenerateDubVoices(const dubbing::GenerateVoicesRequest& req) {
  dubbing::GenerateVoicesRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir));
  return runDubbingJob([&](const base::Context& ctx) { return dubbing_->GenerateVoices(ctx, inside, pageProgress()); });
}

base::Result<dubbing::RenderResult> App::RenderDubVideo(const dubbing::RenderRequest& req) {
  dubbing::RenderRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir));
  // Checked before the dubbing job starts, so a refused render cancels nothing.
  TRY(JobSlot::Job projectJob, projectJobs_.Start(inside.project_dir, baseContext(), kJobDubRender));
  // The tutorial's render settings name files too: held to a render request's rule.
  auto allowed = [this](const std::string& path, bool brandFile) { return renderFile(path, brandFile); };
  auto rendered = runDubbingJob(
      [&](const base::Context& ctx) { return dubbing_->RenderDub(ctx, inside, pageProgress(), allowed); });
  if (rendered.ok()) addRecentFile(rendered->video_path);
  return rendered;
}

void App::CancelDubbing() { clearCancelDubbing(); }

}  // namespace korvel::app
