#include "app/local_media.h"

#include <string>

#include "app/texts.h"
#include "base/files.h"
#include "config/folders.h"

namespace korvel::app {

platform::LocalReply ServeLocalMedia(const platform::LocalRequest& req) {
  if (req.path != "/local-media") return platform::LocalReply::NotFound();
  std::string path = req.param("path");
  if (path.empty()) return platform::LocalReply::Text(400, kMediaPathRequired);
  auto projects = config::ProjectsDir();
  if (!projects.ok()) return platform::LocalReply::Text(500, kMediaBaseUnavailable);
  // Links are resolved before comparing: a link inside the projects folder
  // that points elsewhere is outside. The brand assets folder is served too,
  // so the brand kit preview can show the logo downloaded from the tenant.
  // The resolved path is both the one checked and the one served.
  const std::string resolved = base::ResolvePath(path);
  if (!base::IsInsideFolder(resolved, projects.value()) && !base::IsInsideFolder(resolved, config::BrandAssetsDir())) {
    return platform::LocalReply::Text(403, kMediaAccessDenied);
  }
  // The bridge checks the opened file against the same folders, so a link
  // swapped after this check cannot lead out of them.
  return platform::LocalReply::Serve(resolved, {projects.value(), config::BrandAssetsDir()});
}

}  // namespace korvel::app
