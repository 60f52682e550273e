/*
 * Decides which file names and paths the studio accepts from its callers. PathGuard resolves a
 * path first and compares only the resolved form with the allowed folders, then answers that form.
 * Its methods differ in reach: some accept the projects folder alone, others the brand assets too,
 * and inputFile also the files noted by rememberPicked.
 */
#include "app/containment.h"

#include "base/files.h"
#include "base/text.h"
#include "config/folders.h"

namespace korvel::app {

base::Result<std::string> CheckOutputFileName(const std::string& name) {
  const std::string trimmed = base::TrimSpace(name);
  // Blank is no error, so the caller can use its default name; it also makes front() below valid.
  if (trimmed.empty()) return std::string();
  const bool plain = trimmed.find('/') == std::string::npos && trimmed.find('\\') == std::string::npos &&
                     trimmed.front() != '-' && trimmed.front() != '.' && trimmed.find('\0') == std::string::npos;
  // "Final.MP4" passes and keeps its capitals; "-a.mp4", "../a.mp4" and ".mp4" are refused.
  if (!plain || trimmed.size() <= 4 || !base::EndsWith(base::ToLowerAscii(trimmed), ".mp4")) {
    return base::Error(kErrOutputName);
  }
  return trimmed;
}

namespace {

bool insideProjects(const std::string& resolved) {
  auto projects = config::ProjectsDir();
  // When the projects folder can't be determined the answer is false, so paths are refused rather
  // than let through.
  return projects.ok() && base::IsInsideFolder(resolved, projects.value());
}

}  // namespace

bool PathGuard::insideAllowedFolders(const std::string& resolved) const {
  return insideProjects(resolved) || base::IsInsideFolder(resolved, config::BrandAssetsDir());
}

base::Result<std::string> PathGuard::projectFolder(const std::string& dir, const char* blankText) const {
  if (base::TrimSpace(dir).empty()) return base::Error(blankText);
  const std::string resolved = base::ResolvePath(dir);
  if (!insideProjects(resolved)) return base::Error(kErrPathOutsideProjects);
  return resolved;
}

base::Result<std::string> PathGuard::inputFile(const std::string& path) const {
  if (base::TrimSpace(path).empty()) return std::string();
  const std::string resolved = base::ResolvePath(path);
  if (insideAllowedFolders(resolved)) return resolved;
  // The lock covers only the picked set, which rememberPicked may be changing from another thread.
  std::lock_guard<std::mutex> lock(mu_);
  if (picked_.count(resolved)) return resolved;
  return base::Error(kErrPathOutsideProjects);
}

// Stricter than inputFile: neither a brand asset nor a picked file is accepted.
base::Result<std::string> PathGuard::projectFile(const std::string& path) const {
  if (base::TrimSpace(path).empty()) return std::string();
  const std::string resolved = base::ResolvePath(path);
  if (!insideProjects(resolved)) return base::Error(kErrPathOutsideProjects);
  return resolved;
}

base::Result<std::string> PathGuard::openable(const std::string& path) const {
  const std::string resolved = base::ResolvePath(path);
  if (!insideAllowedFolders(resolved)) return base::Error(kErrPathOutsideProjects);
  // Comes after the folder test, so a path outside gets the same error whether or not it exists.
  if (!base::PathExists(resolved)) return base::Error(kErrNothingToOpen);
  return resolved;
}

void PathGuard::rememberPicked(const std::string& path) {
  if (base::TrimSpace(path).empty()) return;
  std::lock_guard<std::mutex> lock(mu_);
  // Stored resolved, because inputFile looks it up in that form.
  picked_.insert(base::ResolvePath(path));
}

}  // namespace korvel::app
