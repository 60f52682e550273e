/*
 * Answers the page's dubbing calls by resolving the project folder through the host's path guard
 * and passing the request on to dubbing::Service. Translation, voices and render run inside
 * runJob, which gives them the context of the single slot job_; the store calls leave that slot
 * alone. The render also takes a slot in the host's per-project jobs, and takes it first.
 */
#include "app/dubbing_service.h"

#include "app/bind_method.h"
#include "base/text.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "project/dub_folders.h"

namespace korvel::app {

// The host is kept by reference, so it must outlive this service.
DubbingService::DubbingService(ServiceHost& host, config::Store cfg, std::shared_ptr<dubbing::Service> dubbing)
    : host_(host), dubbing_(std::move(dubbing)), inputs_(host.paths(), std::move(cfg)) {}

// Appends to the table, so entries already in it stay. The string is the name the page calls.
// holdCancel is not bound here, as it is meant for C++ callers.
void DubbingService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "GetDubLanguages", &DubbingService::GetDubLanguages),
                                bind(*this, "ListProjectDubs", &DubbingService::ListProjectDubs),
                                bind(*this, "LoadProjectDub", &DubbingService::LoadProjectDub),
                                bind(*this, "SaveProjectDub", &DubbingService::SaveProjectDub),
                                bind(*this, "DeleteProjectDub", &DubbingService::DeleteProjectDub),
                                bind(*this, "TranslateProjectDub", &DubbingService::TranslateProjectDub),
                                bind(*this, "GenerateDubVoices", &DubbingService::GenerateDubVoices),
                                bind(*this, "RenderDubVideo", &DubbingService::RenderDubVideo),
                                bind(*this, "CancelDubbing", &DubbingService::CancelDubbing),
                            });
}

// CancelJobs is not overridden here, so the inherited Shutdown would stop nothing; this one has to
// cancel the slot itself.
void DubbingService::Shutdown() { job_.Cancel(); }

// Runs `call` on the calling thread and keeps the job alive until it returns. If voices are
// requested during a translation, Replace cancels the translation's context and the voices get a
// new one. The deduced return type needs this definition to stay above the methods that use it.
template <typename Call>
auto DubbingService::runJob(Call call) {
  JobSlot::Job job = job_.Replace(host_.baseContext(), "doblaje");
  return call(job.ctx());
}

std::vector<dubbing::LanguageOption> DubbingService::GetDubLanguages() { return dubbing::SupportedLanguages(); }

base::Result<std::vector<dubbing::DubSummary>> DubbingService::ListProjectDubs(const std::string& projectDir) {
  // No project chosen yet: there is nothing to list, which is not an error.
  if (base::TrimSpace(projectDir).empty()) return std::vector<dubbing::DubSummary>{};
  // The guard answers a blank folder with an error, so the early return has to come before it.
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  return dubbing_->ListDubs(dir);
}

base::Result<dubbing::DubProject> DubbingService::LoadProjectDub(const std::string& projectDir,
                                                                 const std::string& code) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  return dubbing_->LoadDub(dir, code);
}

// Only the folder is replaced by its resolved form; the media paths are checked but stored as the
// page sent them. The first refused path returns its error before anything is saved.
base::Error DubbingService::SaveProjectDub(const dubbing::DubProject& project) {
  dubbing::DubProject inside = project;
  TRY(inside.project_dir, host_.paths().projectFolder(project.project_dir));
  // The stored paths are read again later (clips by the render, files by the page).
  for (const std::string* path :
       {&project.output_video_path, &project.subtitles_srt_path, &project.subtitles_vtt_path}) {
    // A blank path passes, so a dub that has no video or subtitles yet can still be saved.
    RETURN_IF_ERROR(host_.paths().inputFile(*path).error());
  }
  for (const auto& seg : project.segments) RETURN_IF_ERROR(host_.paths().inputFile(seg.audio_path).error());
  return dubbing_->SaveDub(inside);
}

// A dub's folder goes to the Trash like a project.
base::Error DubbingService::DeleteProjectDub(const std::string& projectDir, const std::string& code) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  return host_.removeToTrash(project::dubLangDir(dir, code));
}

base::Result<dubbing::DubProject> DubbingService::TranslateProjectDub(const dubbing::TranslateRequest& req) {
  dubbing::TranslateRequest inside = req;
  // The folder is checked before runJob, so a refused request leaves the running job alone. A
  // blank folder gets the message that asks for a project first.
  TRY(inside.project_dir, host_.paths().projectFolder(req.project_dir, dubbing::kSelectProjectFirst));
  // Capturing by reference works because runJob finishes the call before it returns.
  return runJob([&](const base::Context& ctx) { return dubbing_->Translate(ctx, inside, host_.pageProgress()); });
}

base::Result<dubbing::DubProject> DubbingService::GenerateDubVoices(const dubbing::GenerateVoicesRequest& req) {
  dubbing::GenerateVoicesRequest inside = req;
  TRY(inside.project_dir, host_.paths().projectFolder(req.project_dir));
  return runJob([&](const base::Context& ctx) { return dubbing_->GenerateVoices(ctx, inside, host_.pageProgress()); });
}

// The project slot is keyed by the resolved folder, so two spellings of one path meet in the same
// slot. projectJob only holds that slot, until the method returns; the render itself runs under
// the context that runJob supplies.
base::Result<dubbing::RenderResult> DubbingService::RenderDubVideo(const dubbing::RenderRequest& req) {
  dubbing::RenderRequest inside = req;
  TRY(inside.project_dir, host_.paths().projectFolder(req.project_dir));
  // Checked before the dubbing job starts, so a refused render cancels nothing.
  TRY(JobSlot::Job projectJob, host_.projectJobs().Start(inside.project_dir, host_.baseContext(), kJobDubRender));
  // The tutorial's render settings name files too: held to a render request's rule.
  auto allowed = [this](const std::string& path, bool brandFile) { return inputs_.file(path, brandFile); };
  auto rendered =
      runJob([&](const base::Context& ctx) { return dubbing_->RenderDub(ctx, inside, host_.pageProgress(), allowed); });
  // A failed or cancelled render returns its error and adds no recent file.
  if (rendered.ok()) host_.addRecentFile(rendered->video_path);
  return rendered;
}

// Also reaches a job registered through holdCancel, since both use the same slot.
void DubbingService::CancelDubbing() { job_.Cancel(); }

void DubbingService::holdCancel(base::CancelFunc cancel) { job_.Hold(std::move(cancel)); }

}  // namespace korvel::app
