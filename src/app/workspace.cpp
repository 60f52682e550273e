#include "app/workspace.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "config/folders.h"
#include "app/dub_folders.h"
#include "media/probe.h"
#include "media/wav.h"
#include "recorder/event_log.h"

namespace korvel::app {
namespace {

base::WallClock::time_point modificationTime(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return base::WallClock::time_point{};
  auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return base::WallClock::time_point(std::chrono::duration_cast<base::WallClock::duration>(since));
}

int clicksCount(const std::string& eventsPath) {
  auto log = recorder::LoadEventLog(eventsPath);
  return log.ok() ? static_cast<int>(log->events.size()) : 0;
}

std::string scriptTitle(const std::string& scriptPath) {
  auto text = base::ReadFile(scriptPath);
  if (!text.ok()) return "";
  auto script = base::DecodeRecord<api::ScriptResponse>(text.value());
  return script.ok() ? base::TrimSpace(script->title) : "";
}

}  // namespace

base::Result<std::string> newProjectDir() {
  TRY(std::string projects, config::ProjectsDir());
  return newProjectDirIn(projects);
}

base::Result<std::string> newProjectDirIn(const std::string& projectsDir) {
  std::string dir = base::JoinPath(projectsDir, base::FormatProjectFolderName(base::WallClock::now()));
  RETURN_IF_ERROR(base::MkdirAll(dir, 0755));
  return dir;
}

ProjectSummary summarizeProject(const std::string& projectsDir, const std::string& name) {
  const std::string dir = base::JoinPath(projectsDir, name);
  auto in = [&](const char* file) { return base::JoinPath(dir, file); };
  auto exists = [&](const char* file) { return base::PathExists(in(file)); };
  ProjectSummary p;
  p.name = name;
  p.project_dir = dir;
  p.raw_video_path = in(kRawCaptureFile);
  p.proxy_video_path = in(kProxyFile);
  p.created_at = base::FormatLocalDateTime(modificationTime(p.raw_video_path));
  p.raw_size_mb = media::fileSizeMB(p.raw_video_path);
  p.proxy_size_mb = media::fileSizeMB(p.proxy_video_path);
  p.has_script = exists(kScriptFile);
  p.has_audio = !base::ListDir(in(kAudioFolder)).empty();
  p.has_final = exists(kFinalVideoFile);
  if (p.has_final) p.final_video_path = in(kFinalVideoFile);
  p.has_recipe = exists(kRecipeFile);
  p.has_edu_guide = base::PathExists(base::JoinPath(dir, kGuideFolder, kEduGuideFile));
  p.has_pdf = base::PathExists(base::JoinPath(dir, kGuideFolder, kGuidePdfFile));
  p.has_webcam = exists(kWebcamFile);
  p.has_mic_track = exists(kMicTrackFile);
  p.has_system_track = exists(kSystemTrackFile);
  p.clicks_count = clicksCount(in(kEventsFile));
  p.dub_languages = ListDubLanguages(dir);
  if (p.has_script) p.title = scriptTitle(in(kScriptFile));
  return p;
}

base::Result<std::vector<ProjectSummary>> ListProjects() {
  TRY(std::string projects, config::ProjectsDir());
  return listProjectsIn(projects);
}

base::Result<std::vector<ProjectSummary>> listProjectsIn(const std::string& projectsDir) {
  std::vector<ProjectSummary> list;
  if (!base::PathExists(projectsDir)) return list;  // nothing recorded yet
  if (!base::IsDir(projectsDir)) {
    return base::Errorf("no se pudo leer la carpeta de proyectos %s: no es una carpeta", projectsDir.c_str());
  }
  // A folder that is there but cannot be read is an error, not an empty list:
  // the user would otherwise think the projects were gone.
  std::error_code unreadable;
  std::filesystem::directory_iterator probe(projectsDir, unreadable);
  if (unreadable) {
    return base::Errorf("no se pudo leer la carpeta de proyectos %s: %s", projectsDir.c_str(),
                        unreadable.message().c_str());
  }
  for (const auto& name : base::ListDir(projectsDir)) {
    const std::string dir = base::JoinPath(projectsDir, name);
    if (!base::IsDir(dir) || !base::PathExists(base::JoinPath(dir, kRawCaptureFile))) continue;
    list.push_back(summarizeProject(projectsDir, name));
  }
  std::sort(list.begin(), list.end(), [](const ProjectSummary& a, const ProjectSummary& b) { return a.name > b.name; });
  return list;
}

base::Error DeleteProject(const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  TRY(std::string projects, config::ProjectsDir());
  return deleteProjectIn(projects, path);
}

base::Error deleteProjectIn(const std::string& projectsDir, const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  if (!base::IsInsideFolder(path, projectsDir)) return base::Error(kOutsideProjects);
  return base::RemoveAll(base::AbsPath(path));
}

double measuredClipDuration(const std::string& path) {
  return base::RoundHundredths(media::MeasureWavDuration(path));
}

base::Result<api::ScriptResponse> LoadProjectScript(const std::string& projectDir) {
  TRY(std::string text, base::ReadFile(base::JoinPath(projectDir, kScriptFile)));
  TRY(api::ScriptResponse script, base::DecodeRecord<api::ScriptResponse>(text));
  const std::string audioDir = base::JoinPath(projectDir, kAudioFolder);
  for (auto& seg : script.segments) {
    if (seg.audio_path.empty() || !base::PathExists(seg.audio_path)) {
      for (const char* ext : {"wav", "mp3"}) {
        std::string clip = base::JoinPath(audioDir, fmt::sprintf("seg_%03d.%s", seg.id, ext));
        if (base::PathExists(clip)) {
          seg.audio_path = clip;
          seg.audio_dur_sec = measuredClipDuration(clip);
          break;
        }
      }
    } else if (seg.audio_dur_sec <= 0) {
      seg.audio_dur_sec = measuredClipDuration(seg.audio_path);
    }
  }
  return script;
}

base::Error SaveScript(const std::string& projectDir, const api::ScriptResponse& script) {
  return base::WriteJsonFile(base::JoinPath(projectDir, kScriptFile), script.toJson(), 0644);
}

base::Error copyFile(const std::string& source, const std::string& target) {
  return base::CopyFile(source, target);
}

}  // namespace korvel::app
