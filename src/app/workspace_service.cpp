#include "app/workspace_service.h"

#include "app/bind_method.h"
#include "app/import_video.h"
#include "app/texts.h"
#include "app/workspace.h"
#include "base/text.h"
#include "base/web_address.h"
#include "config/folders.h"
#include "project/script_file.h"

namespace korvel::app {

WorkspaceService::WorkspaceService(ServiceHost& host) : host_(host) {}

void WorkspaceService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "OpenExternalURL", &WorkspaceService::OpenExternalURL),
                                bind(*this, "OpenFolder", &WorkspaceService::OpenFolder),
                                bind(*this, "PlayVideo", &WorkspaceService::PlayVideo),
                                bind(*this, "OpenLocalFile", &WorkspaceService::OpenLocalFile),
                                bind(*this, "ListProjects", &WorkspaceService::ListProjects),
                                bind(*this, "DeleteProject", &WorkspaceService::DeleteProject),
                                bind(*this, "CanMoveToTrash", &WorkspaceService::CanMoveToTrash),
                                bind(*this, "RestoreFromTrash", &WorkspaceService::RestoreFromTrash),
                                bind(*this, "LoadProjectScript", &WorkspaceService::LoadProjectScript),
                                bind(*this, "SaveScript", &WorkspaceService::SaveScript),
                                bind(*this, "ImportVideoFile", &WorkspaceService::ImportVideoFile),
                                bind(*this, "GetPageChoices", &WorkspaceService::GetPageChoices),
                                bind(*this, "SavePageChoices", &WorkspaceService::SavePageChoices),
                            });
}

void WorkspaceService::CancelJobs() { imports_.CancelAll(); }

base::Result<std::vector<ProjectSummary>> WorkspaceService::ListProjects() { return app::ListProjects(); }

base::Error WorkspaceService::DeleteProject(const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  RETURN_IF_ERROR(config::ProjectsDir().error());  // no home: that error, as before
  TRY(std::string dir, host_.paths().projectFolder(path));
  return host_.removeToTrash(dir);
}

base::Result<bool> WorkspaceService::CanMoveToTrash(const std::string& path) {
  TRY(std::string target, host_.paths().projectFolder(path));
  return host_.effects().canTrash && host_.effects().canTrash(target);
}

base::Error WorkspaceService::RestoreFromTrash(const std::string& path) {
  TRY(std::string target, host_.paths().projectFolder(path));
  if (!host_.effects().restoreFromTrash) return base::Error(kErrNoTrash);
  return host_.effects().restoreFromTrash(target);
}

base::Result<project::Script> WorkspaceService::LoadProjectScript(const std::string& projectDir) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  return project::LoadProjectScript(dir);
}

base::Error WorkspaceService::SaveScript(const std::string& projectDir, const project::Script& script) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  for (const auto& seg : script.segments) RETURN_IF_ERROR(host_.paths().inputFile(seg.audio_path).error());
  return project::SaveScript(dir, script);
}

base::Result<ProjectSummary> WorkspaceService::ImportVideoFile() {
  auto chosen = host_.pickFile(kImportDialogTitle, ImportFilter());
  if (!chosen.ok() || base::TrimSpace(chosen.value()).empty()) return ProjectSummary{};  // cancelled
  // From here on CancelJob stops the import: its FFmpeg runs end at once.
  JobGroup::Job job = imports_.Start(host_.baseContext());
  auto imported = ImportVideo(job.ctx(), chosen.value(), host_.effects().clock, host_.pageProgress());
  if (!imported.ok() && job.cancelled()) return base::Error(kImportCanceled, base::ErrorKind::Canceled);
  return imported;
}

void WorkspaceService::OpenExternalURL(const std::string& url) {
  std::string trimmed = base::TrimSpace(url);
  if (trimmed.empty()) return;
  // Only web addresses: a page must not make the desktop run other schemes.
  if (!base::IsWebAddress(trimmed)) return;
  host_.withShell([&](platform::Shell& s, const base::Context& ctx) { s.BrowserOpenURL(ctx, trimmed); });
}

// The desktop opens only what exists inside the studio's own folders, given
// as an absolute path: no address, scheme or option reaches "xdg-open".
base::Error WorkspaceService::openWithDesktop(const std::string& path) {
  TRY(std::string target, host_.paths().openable(path));
  return host_.effects().openWithDesktop(target);
}

base::Error WorkspaceService::OpenFolder(const std::string& path) {
  if (path.empty()) return {};
  return openWithDesktop(path);
}

base::Error WorkspaceService::PlayVideo(const std::string& path) {
  if (path.empty()) return {};
  return openWithDesktop(path);
}

base::Error WorkspaceService::OpenLocalFile(const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  return openWithDesktop(path);
}

}  // namespace korvel::app
