// app/workspace.h: project folders on disk. Every recording, import or
// Autopilot run is one folder in the projects folder, named by its creation
// time ("20250114-093000", project/folder.h), into which each part of the
// studio writes fixed file names (project/files.h). The list
// keeps what it read of each project (folder entries, click count, title)
// between listings, keyed by each file's or folder's modification time, size
// and inode, so whatever changed is read again; the same is kept in an index
// file of the studio's folder (app/list_index.h), written when a listing
// finds a project changed, so a new process starts from it.
#pragma once

#include <string>
#include <vector>

#include "api/records.h"
#include "app/project_summary.h"
#include "base/result.h"
#include "project/folder.h"

namespace korvel::app {

inline constexpr const char* kOutsideProjects = "ruta fuera de la carpeta de proyectos de KORVEL Studio";

// A new project folder in the projects folder, named by the time of `clock`
// (project/folder.h).
base::Result<std::string> newProjectDir(const project::Clock& clock = {});

// Folders holding "raw_capture.mp4", newest name first. `indexPath` names the
// list's index file ("": none); ListProjects uses the studio's.
base::Result<std::vector<ProjectSummary>> ListProjects();
base::Result<std::vector<ProjectSummary>> ListProjectsIn(const std::string& projectsDir,
                                                         const std::string& indexPath = "");
// The summary of one project folder (assumes "raw_capture.mp4" is there).
ProjectSummary SummarizeProject(const std::string& projectsDir, const std::string& name);

// Deletes a project folder with everything in it; only folders inside the
// projects folder (links resolved) are deleted.
base::Error DeleteProject(const std::string& path);
base::Error DeleteProjectIn(const std::string& projectsDir, const std::string& path);

base::Error copyFile(const std::string& source, const std::string& target);

}  // namespace korvel::app
