// The brand kit as the page reads, saves and syncs it. It lives only in the
// settings file; defaults and the tenant name fill what is missing on reading.
#include "app/brand_kit_methods.h"

#include <fmt/format.h>

#include <functional>

#include "api/client.h"
#include "api/http_client.h"
#include "app/app.h"
#include "base/files.h"
#include "base/text.h"
#include "base/web_address.h"
#include "config/brand_kit.h"
#include "config/folders.h"

namespace korvel::app {

bool brandFileIsClip(const std::string& kind) { return kind == "intro" || kind == "outro"; }

BrandFileDialog brandFileDialog(const std::string& kind) {
  if (brandFileIsClip(kind)) {
    return {std::string(kBrandClipDialogTitle) + (kind == "intro" ? "INTRO" : "OUTRO"),
            {kBrandClipFilterName, "*.mp4;*.mov;*.mkv"}};
  }
  return {kBrandLogoDialogTitle, {kBrandLogoFilterName, "*.png;*.jpg;*.jpeg;*.webp"}};
}

std::string brandAssetExtension(const std::string& contentType) {
  const std::string type = base::ToLowerAscii(contentType);
  if (type.find("jpeg") != std::string::npos || type.find("jpg") != std::string::npos) return ".jpg";
  if (type.find("webp") != std::string::npos) return ".webp";
  return ".png";
}

base::Result<std::string> downloadBrandAssetTo(const base::Context& ctx, const std::string& url,
                                               const std::string& folder) {
  if (!base::IsWebAddress(url)) return std::string();
  api::HttpClient http(kBrandDownloadLimit);
  api::HttpRequest req;
  req.url = url;
  req.max_body_bytes = kMaxBrandAssetBytes;
  req.max_error_body_bytes = 4096;
  TRY(api::HttpResponse res, http.Do(ctx, req));
  if (res.status >= 400) return base::Errorf(kErrLogoDownloadFmt, res.status);
  RETURN_IF_ERROR(base::MkdirAll(folder, 0755));
  const std::string path = base::JoinPath(folder, kBrandLogoBaseName + brandAssetExtension(res.Header("Content-Type")));
  RETURN_IF_ERROR(base::WriteFileAtomic(path, res.body, 0644));
  return path;
}

base::Result<std::string> downloadBrandAsset(const base::Context& ctx, const std::string& url) {
  return downloadBrandAssetTo(ctx, url, config::BrandAssetsDir());
}

base::Result<std::string> copyPickedLogoTo(const std::string& picked, const std::string& folder) {
  const int64_t size = base::FileSize(picked);
  if (size > kMaxBrandAssetBytes) {
    return base::Errorf(kErrLogoTooLargeFmt, picked.c_str());
  }
  auto bytes = base::ReadFile(picked);
  if (!bytes.ok()) return base::Errorf(kErrLogoReadFmt, bytes.error());
  if (static_cast<int64_t>(bytes->size()) > kMaxBrandAssetBytes) {
    return base::Errorf(kErrLogoTooLargeFmt, picked.c_str());
  }
  const std::string name = base::BaseName(picked);
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : base::ToLowerAscii(name.substr(dot));
  RETURN_IF_ERROR(base::MkdirAll(folder, 0755));
  const std::string path =
      base::JoinPath(folder, fmt::format("logo-{:016x}{}", std::hash<std::string>{}(bytes.value()), ext));
  if (base::FileSize(path) == static_cast<int64_t>(bytes->size())) return path;  // picked before
  RETURN_IF_ERROR(base::WriteFileAtomic(path, bytes.value(), 0644));
  return path;
}

config::BrandKit App::GetBrandKit() {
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

base::Result<config::BrandKit> App::SaveBrandKit(const config::BrandKit& kit) {
  config::BrandKit normalized = kit.Normalize();
  auto state = cfg_.Load();
  // Saving over settings that could not be read would lose the session.
  if (!state.ok()) return base::Result<config::BrandKit>(std::move(normalized), state.error());
  // The kit's files are rendered into videos: only files the user picked, the
  // studio's own folders, or what the saved kit already holds.
  const std::optional<config::BrandKit>& saved = state.value().brand_kit;
  auto keep = [&](const std::string& path, const std::string& savedPath) -> base::Error {
    if (base::TrimSpace(path).empty() || (saved && path == savedPath)) return {};
    return paths_.inputFile(path).error();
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

base::Result<config::BrandKit> App::SyncBrandKitFromCloud() {
  JobGroup::Job job = cancellableCalls_.Start(baseContext());
  const base::Context& ctx = job.ctx();
  config::BrandKit kit = GetBrandKit();
  auto me = client_->GetMe(ctx);
  if (!me.ok()) return endedByUser(base::Result<config::BrandKit>(std::move(kit), me.error()), job, kBrandSyncCanceled);

  auto takeTrimmed = [](std::string& field, const std::string& value) {
    std::string trimmed = base::TrimSpace(value);
    if (!trimmed.empty()) field = std::move(trimmed);
  };
  takeTrimmed(kit.brand_name, me->tenant_name);
  if (me->brand_kit) {
    const api::CloudBrandKit& cloud = *me->brand_kit;
    takeTrimmed(kit.brand_name, cloud.brand_name);
    takeTrimmed(kit.tagline, cloud.tagline);
    // The cloud's colours are stored only as "#rrggbb"; anything else it
    // sends puts the colour back to its default.
    const config::BrandKit defaults = config::DefaultBrandKit();
    auto takeColour = [](std::string& field, const std::string& value, const std::string& fallback) {
      const std::string trimmed = base::TrimSpace(value);
      if (trimmed.empty()) return;  // the cloud has none: the local colour stays
      field = config::IsHexColour(trimmed) ? trimmed : fallback;
    };
    takeColour(kit.primary_color, cloud.primary_color, defaults.primary_color);
    takeColour(kit.secondary_color, cloud.secondary_color, defaults.secondary_color);
    takeColour(kit.text_color, cloud.text_color, defaults.text_color);
    const std::string logo = base::TrimSpace(cloud.logo_url);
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

base::Result<std::string> App::SelectBrandFile(const std::string& kind) {
  auto ctx = shellContext();
  if (!ctx || !shell_) return std::string();
  const BrandFileDialog dialog = brandFileDialog(kind);
  auto chosen = shell_->OpenFileDialog(*ctx, dialog.title, dialog.filter);
  if (!chosen.ok()) return chosen.error();
  const std::string path = base::TrimSpace(chosen.value());
  if (path.empty()) return path;
  // The logo is shown in the page, which sees only the studio's folders.
  if (!brandFileIsClip(kind)) {
    return copyPickedLogoTo(path, config::BrandAssetsDir());
  }
  paths_.rememberPicked(path);  // the user's choice allows the studio to read it
  return path;
}

}  // namespace korvel::app
