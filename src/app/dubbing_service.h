// app/dubbing_service.h: dubbing from the page: the dub store calls (list,
// load, save, delete into the Trash) and the three jobs (translation, voices,
// render). One dubbing job runs at a time: starting a job cancels the one
// before it, and CancelDubbing cancels the one running (CancelJob does not).
// A job that ends forgets the held cancel only when it is still its own, so
// the end of a cancelled job never drops the cancel of the job that replaced
// it. The dub render also holds its project's slot, shared with the main
// render, the analysis and the guide export.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/render_inputs.h"
#include "app/service_host.h"
#include "base/result.h"
#include "config/store.h"
#include "dubbing/dub_records.h"
#include "dubbing/job_records.h"
#include "dubbing/languages.h"

namespace korvel::dubbing {
class Service;
}

namespace korvel::app {

class DubbingService : public FeatureService {
 public:
  DubbingService(ServiceHost& host, config::Store cfg, std::shared_ptr<dubbing::Service> dubbing);

  void AddMethods(platform::MethodTable& table) override;
  void Shutdown() override;

  std::vector<dubbing::LanguageOption> GetDubLanguages();
  // A blank folder (no project chosen yet) lists nothing, which is not an error.
  base::Result<std::vector<dubbing::DubSummary>> ListProjectDubs(const std::string& projectDir);
  base::Result<dubbing::DubProject> LoadProjectDub(const std::string& projectDir, const std::string& code);
  base::Error SaveProjectDub(const dubbing::DubProject& project);
  base::Error DeleteProjectDub(const std::string& projectDir, const std::string& code);
  base::Result<dubbing::DubProject> TranslateProjectDub(const dubbing::TranslateRequest& req);
  base::Result<dubbing::DubProject> GenerateDubVoices(const dubbing::GenerateVoicesRequest& req);
  base::Result<dubbing::RenderResult> RenderDubVideo(const dubbing::RenderRequest& req);
  void CancelDubbing();

  // Holds the cancel of a dubbing job whose context is made elsewhere,
  // cancelling the one before it.
  void holdCancel(base::CancelFunc cancel);

 private:
  template <typename Call>
  auto runJob(Call call);

  ServiceHost& host_;
  std::shared_ptr<dubbing::Service> dubbing_;
  RenderInputs inputs_;
  JobSlot job_;  // the one dubbing job
};

}  // namespace korvel::app
