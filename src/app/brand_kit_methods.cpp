/*
 * Chooses the file dialog for a brand file and brings logos into a folder of the studio, from a
 * web address or from a file the user picked. Both ways limit the size, create the folder and
 * write the file atomically, then answer the path to keep in the kit. A downloaded logo has a
 * fixed base name, so the next one of the same type replaces it, while a picked logo is named by
 * its content.
 */
#include "app/brand_kit_methods.h"

#include <fmt/format.h>

#include <functional>

#include "api/http_client.h"
#include "app/texts.h"
#include "base/files.h"
#include "base/text.h"
#include "base/web_address.h"
#include "config/folders.h"

namespace korvel::app {

bool BrandFileIsClip(const std::string& kind) { return kind == "intro" || kind == "outro"; }

BrandFileDialog brandFileDialog(const std::string& kind) {
  if (BrandFileIsClip(kind)) {
    // Only the two clip kinds get here, so whatever is not "intro" is "outro"; a third clip kind
    // would need its own label.
    return {std::string(kBrandClipDialogTitle) + (kind == "intro" ? "INTRO" : "OUTRO"),
            {kBrandClipFilterName, "*.mp4;*.mov;*.mkv"}};
  }
  return {kBrandLogoDialogTitle, {kBrandLogoFilterName, "*.png;*.jpg;*.jpeg;*.webp"}};
}

// Searches inside the type, so "image/JPEG; q=1" still gives ".jpg"; a type that matches nothing,
// even an empty one, gives ".png".
std::string BrandAssetExtension(const std::string& contentType) {
  const std::string type = base::ToLowerAscii(contentType);
  if (type.find("jpeg") != std::string::npos || type.find("jpg") != std::string::npos) return ".jpg";
  if (type.find("webp") != std::string::npos) return ".webp";
  return ".png";
}

base::Result<std::string> DownloadBrandAssetTo(const base::Context& ctx, const std::string& url,
                                               const std::string& folder) {
  // SyncBrandKitFromCloud takes the empty path as no new logo and keeps the one the kit had.
  if (!base::IsWebAddress(url)) return std::string();
  api::HttpClient http(kBrandDownloadLimit);
  api::HttpRequest req;
  req.url = url;
  req.max_body_bytes = kMaxBrandAssetBytes;
  req.max_error_body_bytes = 4096;
  TRY(api::HttpResponse res, http.Do(ctx, req));
  // Tested before anything is written, so the body of an error answer doesn't replace the logo
  // already there.
  if (res.status >= 400) return base::Errorf(kErrLogoDownloadFmt, res.status);
  RETURN_IF_ERROR(base::MkdirAll(folder, 0755));
  const std::string path = base::JoinPath(folder, kBrandLogoBaseName + BrandAssetExtension(res.Header("Content-Type")));
  RETURN_IF_ERROR(base::WriteFileAtomic(path, res.body, 0644));
  return path;
}

base::Result<std::string> downloadBrandAsset(const base::Context& ctx, const std::string& url) {
  return DownloadBrandAssetTo(ctx, url, config::BrandAssetsDir());
}

base::Result<std::string> CopyPickedLogoTo(const std::string& picked, const std::string& folder) {
  const int64_t size = base::FileSize(picked);
  // Refuses a large file before reading it into memory; exactly 10485760 bytes still pass.
  if (size > kMaxBrandAssetBytes) {
    return base::Errorf(kErrLogoTooLargeFmt, picked.c_str());
  }
  auto bytes = base::ReadFile(picked);
  if (!bytes.ok()) return base::Errorf(kErrLogoReadFmt, bytes.error());
  // The file can grow between the size check and the read, so the bytes really read are measured
  // too.
  if (static_cast<int64_t>(bytes->size()) > kMaxBrandAssetBytes) {
    return base::Errorf(kErrLogoTooLargeFmt, picked.c_str());
  }
  const std::string name = base::BaseName(picked);
  const size_t dot = name.rfind('.');
  // "Logo.PNG" gives ".png"; a name without a dot, or with its only dot in front as in ".png",
  // gives no extension.
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : base::ToLowerAscii(name.substr(dot));
  RETURN_IF_ERROR(base::MkdirAll(folder, 0755));
  const std::string path =
      base::JoinPath(folder, fmt::format("logo-{:016x}{}", std::hash<std::string>{}(bytes.value()), ext));
  // The name already carries the content's hash, and comparing sizes makes a copy of another
  // length be written again.
  if (base::FileSize(path) == static_cast<int64_t>(bytes->size())) return path;  // picked before
  RETURN_IF_ERROR(base::WriteFileAtomic(path, bytes.value(), 0644));
  return path;
}

}  // namespace korvel::app
