// app/workspace_service.h: the project folders and files from the page:
// listing projects, deleting them into the user's Trash and taking them back,
// a project's script, importing a video file as a new project (stopped by
// CancelJob), opening folders, files and web addresses with the desktop, and
// the page's remembered choices.
#pragma once

#include <string>
#include <vector>

#include "api/records.h"
#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/project_summary.h"
#include "app/service_host.h"
#include "base/json.h"
#include "base/result.h"
#include "project/script.h"

namespace korvel::app {

class WorkspaceService : public FeatureService {
 public:
  explicit WorkspaceService(ServiceHost& host);

  void AddMethods(platform::MethodTable& table) override;
  void CancelJobs() override;

  base::Result<std::vector<ProjectSummary>> ListProjects();
  // Deleting a project moves its folder to the user's Trash (deleted for good
  // where there is none); CanMoveToTrash tells which beforehand, and
  // RestoreFromTrash puts a deleted folder back at `path`.
  base::Error DeleteProject(const std::string& path);
  base::Result<bool> CanMoveToTrash(const std::string& path);
  base::Error RestoreFromTrash(const std::string& path);
  base::Result<project::Script> LoadProjectScript(const std::string& projectDir);
  base::Error SaveScript(const std::string& projectDir, const project::Script& script);
  // The user picks the file in a dialog; cancelled: an empty summary.
  base::Result<ProjectSummary> ImportVideoFile();

  // Opening things for the user: only web addresses, and only what exists
  // inside the studio's own folders; a blank path opens nothing.
  void OpenExternalURL(const std::string& url);
  base::Error OpenFolder(const std::string& path);
  base::Error PlayVideo(const std::string& path);
  base::Error OpenLocalFile(const std::string& path);

  // The page's remembered choices (record and render options): an object of
  // short plain values the page writes and reads back at the next start, kept
  // beside the settings (page_choices.cpp). GetPageChoices answers {} when
  // none were saved.
  base::Json GetPageChoices();
  base::Result<bool> SavePageChoices(const base::Json& choices);

 private:
  base::Error openWithDesktop(const std::string& path);

  ServiceHost& host_;
  JobGroup imports_;  // several at once
};

}  // namespace korvel::app
