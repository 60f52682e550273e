// Dubbing from the page: the dub store calls, and the three jobs (translation,
// voices, render). One dubbing job runs at a time: starting a job cancels the
// one before it, and CancelDubbing cancels the one running. A job that ends
// forgets the held cancel only when it is still its own, so the end of a
// cancelled job never drops the cancel of the job that replaced it.
#include "app/app.h"
#include "dubbing/service.h"

namespace korvel::app {

inline constexpr const char* kDubbingUnavailable = "el servicio de doblaje no está disponible";

uint64_t App::beginDubbingJob(base::CancelFunc cancel) {
  base::CancelFunc previous;
  uint64_t job = 0;
  {
    std::lock_guard<std::mutex> lock(job_mu_);
    previous = std::move(cancelDubbing_);
    cancelDubbing_ = std::move(cancel);
    job = ++dubbingJob_;
  }
  if (previous) previous();
  return job;
}

void App::endDubbingJob(uint64_t job) {
  std::lock_guard<std::mutex> lock(job_mu_);
  if (dubbingJob_ == job) cancelDubbing_ = nullptr;
}

base::ProgressFunc App::pageProgress() {
  return [this](const std::string& title, const std::string& detail, int percent) {
    emitProgress(title, detail, percent);
  };
}

template <typename Call>
auto App::runDubbingJob(Call call) {
  auto [ctx, cancel] = base::Context::WithCancel(shellContext().value_or(base::Context::Background()));
  const uint64_t job = beginDubbingJob(cancel);
  auto result = call(ctx);
  cancel();
  endDubbingJob(job);
  return result;
}

std::vector<dubbing::LanguageOption> App::GetDubLanguages() { return dubbing::SupportedLanguages(); }

base::Result<std::vector<dubbing::DubSummary>> App::ListProjectDubs(const std::string& projectDir) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return dubbing->ListDubs(projectDir);
}

base::Result<dubbing::DubProject> App::LoadProjectDub(const std::string& projectDir, const std::string& code) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return dubbing->LoadDub(projectDir, code);
}

base::Error App::SaveProjectDub(const dubbing::DubProject& project) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return dubbing->SaveDub(project);
}

base::Error App::DeleteProjectDub(const std::string& projectDir, const std::string& code) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return dubbing->DeleteDub(projectDir, code);
}

base::Result<dubbing::DubProject> App::TranslateProjectDub(const dubbing::TranslateRequest& req) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return runDubbingJob([&](const base::Context& ctx) { return dubbing->Translate(ctx, req, pageProgress()); });
}

base::Result<dubbing::DubProject> App::GenerateDubVoices(const dubbing::GenerateVoicesRequest& req) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return runDubbingJob([&](const base::Context& ctx) { return dubbing->GenerateVoices(ctx, req, pageProgress()); });
}

base::Result<dubbing::RenderResult> App::RenderDubVideo(const dubbing::RenderRequest& req) {
  if (!dubbing) return base::Error(kDubbingUnavailable);
  return runDubbingJob([&](const base::Context& ctx) { return dubbing->RenderDub(ctx, req, pageProgress()); });
}

void App::CancelDubbing() { clearCancelDubbing(); }

}  // namespace korvel::app
