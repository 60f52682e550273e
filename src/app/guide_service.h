// app/guide_service.h: educational guides from the page: thin calls into the
// guide Generator with the shell's context and progress to the page. Every
// folder and screenshot must be a project's own; an export holds its
// project's slot (shared with the renders and the analysis), and both a
// generation and an export stop with CancelJob.
#pragma once

#include <memory>
#include <string>

#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/service_host.h"
#include "base/result.h"
#include "eduguide/guide.h"

namespace korvel::eduguide {
class Generator;
}

namespace korvel::app {

class GuideService : public FeatureService {
 public:
  GuideService(ServiceHost& host, std::shared_ptr<eduguide::Generator> guides);

  void AddMethods(platform::MethodTable& table) override;
  void CancelJobs() override;

  base::Result<eduguide::EduGuide> GenerateEduGuide(const eduguide::GenerateRequest& req);
  base::Result<eduguide::EduGuide> LoadEduGuide(const std::string& projectDir);
  base::Error SaveEduGuide(const std::string& projectDir, const eduguide::EduGuide& guide);
  base::Result<std::string> RecaptureGuideFrame(const std::string& projectDir, int stepId, double seconds);
  base::Result<eduguide::ExportResult> ExportEduGuide(const eduguide::ExportRequest& req);

 private:
  ServiceHost& host_;
  std::shared_ptr<eduguide::Generator> guides_;
  JobGroup generations_;  // several at once
};

}  // namespace korvel::app
