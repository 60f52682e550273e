// app/production_service.h: the main road after a recording, from the page:
// analysis by the cloud, narration step by step, the render and the
// publication. Each flow only orders the calls into the modules that do the
// work and reports progress. A project runs one analysis or render at a time
// (shared with the dub render and the guide export) and one narration;
// CancelJob stops a running analysis, render, narration or publication.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/records.h"
#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/render_inputs.h"
#include "app/service_host.h"
#include "base/result.h"
#include "config/store.h"
#include "project/script.h"
#include "render/assemble_request.h"

namespace korvel::api {
class Client;
}
namespace korvel::render {
class Assembler;
}

namespace korvel::app {

// The wait before a failed narration step is tried again (none sleeps on the context).
using RetryPause = std::function<void(const base::Context&, std::chrono::milliseconds)>;

class ProductionService : public FeatureService {
 public:
  ProductionService(ServiceHost& host, config::Store cfg, std::shared_ptr<api::Client> client,
                    std::shared_ptr<render::Assembler> renderer, RetryPause narrationRetryPause);

  void AddMethods(platform::MethodTable& table) override;
  void CancelJobs() override;

  base::Result<project::Script> AnalyzeRecording(const std::string& projectDir, const std::string& language,
                                                 const std::string& tone, const std::string& contextHint);
  base::Result<api::TTSResponse> GenerateNarration(const std::string& projectDir, const std::string& voiceID,
                                                   const std::string& style,
                                                   const std::vector<api::TTSSegmentInput>& segments);
  base::Result<render::AssembleResult> RenderSegmentedVideo(const render::AssembleRequest& req);
  base::Result<api::PublishResponse> PublishToKorvel(const api::PublishRequest& req);

 private:
  ServiceHost& host_;
  std::shared_ptr<api::Client> client_;
  std::shared_ptr<render::Assembler> renderer_;
  RetryPause narrationRetryPause_;
  RenderInputs inputs_;
  ProjectJobs narrationJobs_;  // one narration per project
  JobGroup publications_;  // several at once
};

}  // namespace korvel::app
