#include "app/brand_kit_service.h"

#include "api/client.h"
#include "app/bind_method.h"
#include "app/brand_kit_methods.h"
#include "app/texts.h"
#include "base/text.h"
#include "config/folders.h"

namespace korvel::app {

BrandKitService::BrandKitService(ServiceHost& host, config::Store cfg, std::shared_ptr<api::Client> client)
    : host_(host), cfg_(std::move(cfg)), client_(std::move(client)) {}

void BrandKitService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "GetBrandKit", &BrandKitService::GetBrandKit),
                                bind(*this, "SaveBrandKit", &BrandKitService::SaveBrandKit),
                                bind(*this, "SyncBrandKitFromCloud", &BrandKitService::SyncBrandKitFromCloud),
                                bind(*this, "SelectBrandFile", &BrandKitService::SelectBrandFile),
                            });
}

void BrandKitService::CancelJobs() { syncs_.CancelAll(); }

config::BrandKit BrandKitService::GetBrandKit() {
  auto state = cfg_.Load();
  const std::string& tenant = state.value().tenant_name;
  if (state.ok() && state.value().brand_kit) {
    config::BrandKit kit = state.value().brand_kit->Normalize();
    if (base::TrimSpace(kit.brand_name).empty() && !tenant.empty()) kit.brand_name = tenant;
    return kit;
  }
  config::BrandKit kit = config::DefaultBrandKit();
  if (!tenant.empty()) kit.brand_name = tenant;
  return kit;
}

base::Result<config::BrandKit> BrandKitService::SaveBrandKit(const config::BrandKit& kit) {
  config::BrandKit normalized = kit.Normalize();
  auto state = cfg_.Load();
  // Saving over settings that could not be read would lose the session.
  if (!state.ok()) return base::Result<config::BrandKit>(std::move(normalized), state.error());
  // The kit's files are rendered into videos: only files the user picked, the
  // studio's own folders, or what the saved kit already holds.
  const std::optional<config::BrandKit>& saved = state.value().brand_kit;
  auto keep = [&](const std::string& path, const std::string& savedPath) -> base::Error {
    if (base::TrimSpace(path).empty() || (saved && path == savedPath)) return {};
    return host_.paths().inputFile(path).error();
  };
  for (base::Error err : {keep(normalized.logo_path, saved ? saved->logo_path : ""),
                          keep(normalized.intro_video_path, saved ? saved->intro_video_path : ""),
                          keep(normalized.outro_video_path, saved ? saved->outro_video_path : "")}) {
    if (err) return base::Result<config::BrandKit>(std::move(normalized), err);
  }
  config::State next = std::move(state).value();
  next.brand_kit = normalized;
  base::Error err = cfg_.Save(next);
  return base::Result<config::BrandKit>(std::move(normalized), std::move(err));
}

base::Result<config::BrandKit> BrandKitService::SyncBrandKitFromCloud() {
  JobGroup::Job job = syncs_.Start(host_.baseContext());
  const base::Context& ctx = job.ctx();
  config::BrandKit kit = GetBrandKit();
  auto me = client_->GetMe(ctx);
  if (!me.ok()) return EndedByUser(base::Result<config::BrandKit>(std::move(kit), me.error()), job, kBrandSyncCanceled);

  // The cloud's texts arrive trimmed (api::CloudBrandKit, api::MeResponse).
  auto takeGiven = [](std::string& field, const std::string& value) {
    if (!value.empty()) field = value;
  };
  takeGiven(kit.brand_name, me->tenant_name);
  if (me->brand_kit) {
    const api::CloudBrandKit& cloud = *me->brand_kit;
    takeGiven(kit.brand_name, cloud.brand_name);
    takeGiven(kit.tagline, cloud.tagline);
    // The cloud's colours are stored only as "#rrggbb"; anything else it
    // sends puts the colour back to its default.
    const config::BrandKit defaults = config::DefaultBrandKit();
    auto takeColour = [](std::string& field, const std::string& value, const std::string& fallback) {
      if (value.empty()) return;  // the cloud has none: the local colour stays
      field = config::IsHexColour(value) ? value : fallback;
    };
    takeColour(kit.primary_color, cloud.primary_color, defaults.primary_color);
    takeColour(kit.secondary_color, cloud.secondary_color, defaults.secondary_color);
    takeColour(kit.text_color, cloud.text_color, defaults.text_color);
    const std::string& logo = cloud.logo_url;
    if (!logo.empty()) {
      kit.logo_url = logo;
      // A logo that cannot be fetched keeps the one the kit had.
      auto path = downloadBrandAsset(ctx, logo);
      if (path.ok() && !path.value().empty()) kit.logo_path = path.value();
    }
  }
  // A sync stopped while the logo came saves nothing.
  if (job.cancelled())
    return base::Result<config::BrandKit>(GetBrandKit(), base::Error(kBrandSyncCanceled, base::ErrorKind::Canceled));
  kit.synced_from_cloud = true;
  return SaveBrandKit(kit);
}

base::Result<std::string> BrandKitService::SelectBrandFile(const std::string& kind) {
  const BrandFileDialog dialog = brandFileDialog(kind);
  TRY(std::string chosen, host_.pickFile(dialog.title, dialog.filter));
  const std::string path = base::TrimSpace(chosen);
  if (path.empty()) return path;
  // The logo is shown in the page, which sees only the studio's folders.
  if (!BrandFileIsClip(kind)) {
    return CopyPickedLogoTo(path, config::BrandAssetsDir());
  }
  host_.paths().rememberPicked(path);  // the user's choice allows the studio to read it
  return path;
}

}  // namespace korvel::app
