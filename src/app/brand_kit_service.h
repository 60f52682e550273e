// app/brand_kit_service.h: the brand kit as the page reads, saves and syncs
// it. It lives only in the settings file; defaults and the tenant name fill
// what is missing on reading. Its files are rendered into videos, so a saved
// kit names only files the user picked, the studio's own folders, or what
// the saved kit already held. A sync from the cloud stops with CancelJob.
#pragma once

#include <memory>
#include <string>

#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/service_host.h"
#include "base/result.h"
#include "config/brand_kit.h"
#include "config/store.h"

namespace korvel::api {
class Client;
}

namespace korvel::app {

class BrandKitService : public FeatureService {
 public:
  BrandKitService(ServiceHost& host, config::Store cfg, std::shared_ptr<api::Client> client);

  void AddMethods(platform::MethodTable& table) override;
  void CancelJobs() override;

  config::BrandKit GetBrandKit();
  base::Result<config::BrandKit> SaveBrandKit(const config::BrandKit& kit);
  base::Result<config::BrandKit> SyncBrandKitFromCloud();
  // "intro" or "outro" picks a video; any other kind a logo, copied into the
  // brand assets folder (app/brand_kit_methods.h).
  base::Result<std::string> SelectBrandFile(const std::string& kind);

 private:
  ServiceHost& host_;
  config::Store cfg_;
  std::shared_ptr<api::Client> client_;
  JobGroup syncs_;  // several at once
};

}  // namespace korvel::app
