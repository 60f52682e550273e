// app/workspace.h: project folders on disk. Every recording, import or
// Autopilot run is one folder in the projects folder, named by its creation
// time ("20250114-093000"), into which each part of the studio writes fixed
// file names. The script is read from its folder on every call. The list
// keeps what it read of each project (folder entries, click count, title)
// between listings, keyed by each file's or folder's modification time, size
// and inode, so whatever changed is read again.
#pragma once

#include <string>
#include <vector>

#include "api/records.h"
#include "app/project_summary.h"
#include "base/result.h"

namespace korvel::app {

// Fixed names inside a project folder.
inline constexpr const char* kRawCaptureFile = "raw_capture.mp4";
inline constexpr const char* kProxyFile = "proxy_ai.mp4";
inline constexpr const char* kEventsFile = "events.json";
inline constexpr const char* kScriptFile = "script.json";
inline constexpr const char* kRecipeFile = "recipe.json";
inline constexpr const char* kAudioFolder = "audio";
inline constexpr const char* kFinalVideoFile = "tutorial_final.mp4";
inline constexpr const char* kGuideFolder = "guide";
inline constexpr const char* kEduGuideFile = "edu_guide.json";
inline constexpr const char* kGuidePdfFile = "guia_paso_a_paso.pdf";
inline constexpr const char* kWebcamFile = "webcam_raw.mp4";
inline constexpr const char* kMicTrackFile = "track_mic.m4a";
inline constexpr const char* kSystemTrackFile = "track_system.m4a";

inline constexpr const char* kOutsideProjects = "ruta fuera de la carpeta de proyectos de KORVEL Studio";

// A new project folder named by the current local time (two projects in the
// same second share it), created with its parents.
base::Result<std::string> newProjectDir();
base::Result<std::string> newProjectDirIn(const std::string& projectsDir);

// Folders holding "raw_capture.mp4", newest name first.
base::Result<std::vector<ProjectSummary>> ListProjects();
base::Result<std::vector<ProjectSummary>> listProjectsIn(const std::string& projectsDir);
// The summary of one project folder (assumes "raw_capture.mp4" is there).
ProjectSummary summarizeProject(const std::string& projectsDir, const std::string& name);

// Deletes a project folder with everything in it; only folders inside the
// projects folder (links resolved) are deleted.
base::Error DeleteProject(const std::string& path);
base::Error deleteProjectIn(const std::string& projectsDir, const std::string& path);

// "script.json" with narration clips re-attached from the "audio" folder.
base::Result<api::ScriptResponse> LoadProjectScript(const std::string& projectDir);
// Replaces "script.json" in an existing project folder.
base::Error SaveScript(const std::string& projectDir, const api::ScriptResponse& script);

base::Error copyFile(const std::string& source, const std::string& target);

// A clip's length for the script: the WAV duration rounded to hundredths (0
// for anything that is not a WAV file).
double measuredClipDuration(const std::string& path);

}  // namespace korvel::app
