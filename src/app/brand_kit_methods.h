// app/brand_kit_methods.h: the pieces of the brand kit methods that can be
// checked on their own: which dialog a brand file kind opens, and the logo
// download from the tenant's cloud into the brand assets folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/context.h"
#include "base/result.h"
#include "platform/shell.h"

namespace korvel::app {

// A logo download has its own short limit and never carries the session.
inline constexpr std::chrono::seconds kBrandDownloadLimit{15};
// Anything longer is cut here: a logo is small, a runaway answer must not fill the disk.
inline constexpr int64_t kMaxBrandAssetBytes = 10 * 1024 * 1024;
inline constexpr const char* kBrandLogoBaseName = "tenant_logo";

struct BrandFileDialog {
  std::string title;
  platform::FileFilter filter;
};

// "intro" and "outro" (exactly) choose a video; every other kind a logo image.
bool BrandFileIsClip(const std::string& kind);
BrandFileDialog brandFileDialog(const std::string& kind);

// ".jpg", ".webp" or ".png" for an answer's Content-Type (letter case ignored).
std::string BrandAssetExtension(const std::string& contentType);

// Downloads a logo into `folder` (created when missing) as "tenant_logo" with
// the extension of its type, keeping at most kMaxBrandAssetBytes. An address
// that is not http(s) downloads nothing: an empty path and no error.
base::Result<std::string> DownloadBrandAssetTo(const base::Context& ctx, const std::string& url,
                                               const std::string& folder);
// The same into the user's brand assets folder.
base::Result<std::string> downloadBrandAsset(const base::Context& ctx, const std::string& url);

// Copies a logo the user picked into `folder` (created when missing) as
// "logo-" + 16 hex digits of its content + its extension in lower case, and
// answers the copy's path. The page previews it there (the media address
// serves that folder) and the kit keeps it when the original moves; the same
// picture picked twice is one file, and a new one never replaces the logo of
// the saved kit. Larger than kMaxBrandAssetBytes, or unreadable: an error.
base::Result<std::string> CopyPickedLogoTo(const std::string& picked, const std::string& folder);

}  // namespace korvel::app
