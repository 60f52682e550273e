#include "app/workspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "app/list_index.h"
#include "app/list_parts.h"
#include "app/texts.h"
#include "base/files.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "config/folders.h"
#include "project/dub_folders.h"
#include "project/files.h"
#include "project/script.h"
#include "recorder/session_journal.h"

namespace korvel::app {
namespace {

using project::kAudioFolder;
using project::kEduGuideFile;
using project::kEventsFile;
using project::kFinalVideoFile;
using project::kGuideFolder;
using project::kGuidePdfFile;
using project::kMicTrackFile;
using project::kProxyFile;
using project::kRawCaptureFile;
using project::kRecipeFile;
using project::kScriptFile;
using project::kSystemTrackFile;
using project::kWebcamFile;

FileStamp stampOf(const struct stat& st) {
  return FileStamp{static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_ino)};
}

base::WallClock::time_point modificationTime(const struct stat& st) {
  auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return base::WallClock::time_point(std::chrono::duration_cast<base::WallClock::duration>(since));
}

int clicksCount(const std::string& eventsPath) {
  auto text = base::ReadFile(eventsPath);
  return text.ok() ? CountLoggedEvents(*text) : 0;
}

std::string scriptTitle(const std::string& scriptPath) {
  auto text = base::ReadFile(scriptPath);
  if (!text.ok()) return "";
  auto script = base::DecodeRecord<project::Script>(text.value());
  return script.ok() ? base::TrimSpace(script->title) : "";
}

// A stamp worth keeping: a file changed within the last moments could change
// again within the same tick of the file system's clock, keeping its stamp,
// so what was read of it is read again next time.
std::optional<FileStamp> settled(std::optional<FileStamp> stamp) {
  constexpr int64_t kSettleNs = 2'000'000'000;
  const int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (stamp && now - stamp->mtime_ns < kSettleNs) return std::nullopt;
  return stamp;
}

// How many values the listings of this thread read again (or dropped): none
// in a listing means its index file is still right.
thread_local int tChanges = 0;

// `value` as it was read at `kept`, or read again with `read` when `now`
// differs; the empty value when there is nothing at `now`.
template <typename T, typename Read>
T keptOrRead(std::optional<FileStamp>& kept, T& value, const std::optional<FileStamp>& now, Read read) {
  if (!now) {
    if (kept) ++tChanges;
    kept.reset();
    return T{};
  }
  if (now != kept) {
    value = read();
    ++tChanges;
  }
  kept = settled(now);
  return value;
}
// One cache per projects folder, holding only the projects of its last listing.
class PartsCache {
 public:
  PartsByName take(const std::string& projectsDir) {
    std::lock_guard lock(mu_);
    auto it = byFolder_.find(projectsDir);
    if (it == byFolder_.end()) return {};
    PartsByName parts = std::move(it->second);
    byFolder_.erase(it);
    return parts;
  }
  void put(const std::string& projectsDir, PartsByName parts) {
    std::lock_guard lock(mu_);
    if (byFolder_.size() >= kFolders) byFolder_.clear();  // tests list many folders; the studio one
    byFolder_[projectsDir] = std::move(parts);
  }

 private:
  static constexpr size_t kFolders = 8;
  std::mutex mu_;
  std::unordered_map<std::string, PartsByName> byFolder_;
};

PartsCache& partsCache() {
  static PartsCache cache;
  return cache;
}

// The entries of the open folder `fd` with their types as the listing gives
// them (no status query each); `fd` stays open.
base::Result<std::vector<Entry>> readFolder(int fd) {
  int own = ::dup(fd);
  DIR* d = own < 0 ? nullptr : ::fdopendir(own);
  if (!d) {
    base::Error err(std::strerror(errno));
    if (own >= 0) ::close(own);
    return err;
  }
  std::vector<Entry> entries;
  while (const dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    entries.push_back({e->d_name, e->d_type});
  }
  ::closedir(d);
  return entries;
}

// An open folder; names inside it are queried relative to it, which spares
// the system walking the whole path for each of them.
class Folder {
 public:
  explicit Folder(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) error_ = errno;
  }
  Folder(const Folder& parent, const char* name)
      : fd_(parent.ok() ? ::openat(parent.fd_, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1) {
    if (fd_ < 0) error_ = parent.ok() ? errno : parent.error_;
  }
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  bool ok() const { return fd_ >= 0; }
  base::Result<std::vector<Entry>> entries() const {
    if (!ok()) return base::Error(std::strerror(error_));
    return readFolder(fd_);
  }
  std::optional<FileStamp> stamp() const {
    struct stat st {};
    if (!ok() || ::fstat(fd_, &st) != 0) return std::nullopt;
    return stampOf(st);
  }
  // A status query of `name` inside (links followed), as "exists" means.
  bool query(const char* name, struct stat& st) const { return ok() && ::fstatat(fd_, name, &st, 0) == 0; }
  // Whether the folder `name` inside can be listed and holds an entry.
  bool holdsAnyEntry(const char* name) const {
    int fd = ok() ? ::openat(fd_, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
      if (fd >= 0) ::close(fd);
      return false;
    }
    bool any = false;
    while (const dirent* e = ::readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        any = true;
        break;
      }
    }
    ::closedir(d);
    return any;
  }

 private:
  int fd_;
  int error_ = 0;  // why it could not be opened
};

// One project folder: whether a name is there comes from its listing, and
// only links and entries of unknown type are queried.
class ProjectFolder {
 public:
  ProjectFolder(std::string dir, const Folder& folder, const std::vector<Entry>& entries)
      : dir_(std::move(dir)), folder_(folder), entries_(entries) {}

  std::string path(const char* name) const { return dir_ + "/" + name; }
  const Folder& folder() const { return folder_; }
  bool exists(const char* name) const {
    for (const auto& e : entries_) {
      if (e.name != name) continue;
      struct stat st {};
      return (e.type != DT_LNK && e.type != DT_UNKNOWN) || folder_.query(name, st);
    }
    return false;
  }
  // The stamp of a listed file, or none when it is absent or cannot be queried.
  std::optional<FileStamp> stamp(const char* name) const {
    struct stat st {};
    if (!exists(name) || !folder_.query(name, st)) return std::nullopt;
    return stampOf(st);
  }

 private:
  std::string dir_;  // clean
  const Folder& folder_;
  const std::vector<Entry>& entries_;
};

// The summary of a project folder whose "raw_capture.mp4" answered `raw`;
// `parts` holds what was read of it before and is brought up to date.
ProjectSummary summarize(const std::string& dir, const std::string& name, const ProjectFolder& folder,
                         const struct stat& raw, ReadParts& parts) {
  ProjectSummary p;
  p.name = name;
  p.project_dir = dir;
  p.raw_video_path = folder.path(kRawCaptureFile);
  p.proxy_video_path = folder.path(kProxyFile);
  p.created_at = base::FormatLocalDateTime(modificationTime(raw));
  p.raw_size_mb = static_cast<double>(raw.st_size) / 1048576.0;
  if (auto proxy = folder.stamp(kProxyFile)) p.proxy_size_mb = static_cast<double>(proxy->size) / 1048576.0;
  p.has_audio = keptOrRead(parts.audio, parts.has_audio, folder.stamp(kAudioFolder),
                           [&] { return folder.folder().holdsAnyEntry(kAudioFolder); });
  p.has_final = folder.exists(kFinalVideoFile);
  if (p.has_final) p.final_video_path = folder.path(kFinalVideoFile);
  p.has_recipe = folder.exists(kRecipeFile);
  std::tie(p.has_edu_guide, p.has_pdf) = keptOrRead(parts.guide, parts.guide_files, folder.stamp(kGuideFolder), [&] {
    Folder guide(folder.folder(), kGuideFolder);
    struct stat st {};
    return std::pair(guide.query(kEduGuideFile, st), guide.query(kGuidePdfFile, st));
  });
  p.has_webcam = folder.exists(kWebcamFile);
  p.has_mic_track = folder.exists(kMicTrackFile);
  p.has_system_track = folder.exists(kSystemTrackFile);
  if (folder.exists(project::kDubsFolderName)) p.dub_languages = project::ListDubLanguages(dir);

  p.clicks_count = keptOrRead(parts.events, parts.clicks_count, folder.stamp(kEventsFile),
                              [&] { return clicksCount(folder.path(kEventsFile)); });
  auto script = folder.stamp(kScriptFile);
  p.has_script = script.has_value();
  p.title = keptOrRead(parts.script, parts.title, script, [&] { return scriptTitle(folder.path(kScriptFile)); });
  return p;
}

// A recording that ended without being joined is listed, marked so, until
// it is finished; a recording still running is not listed.
std::optional<ProjectSummary> interruptedSummary(const std::string& dir, const std::string& name, const Folder& open) {
  struct stat journal {};
  if (!open.query(project::kSessionJournalFile, journal)) return std::nullopt;
  if (!recorder::IsInterrupted(dir, static_cast<int64_t>(std::time(nullptr)))) return std::nullopt;
  ProjectSummary p;
  p.name = name;
  p.project_dir = dir;
  p.raw_video_path = base::JoinPath(dir, kRawCaptureFile);
  p.proxy_video_path = base::JoinPath(dir, kProxyFile);
  p.created_at = base::FormatLocalDateTime(modificationTime(journal));
  p.interrupted = true;
  return p;
}

// The summary of the folder `name`, or none when it is not a project.
// `projectsDir` is clean and `projects` the same folder, open.
std::optional<ProjectSummary> summarizeIfProject(const std::string& projectsDir, const Folder& projects,
                                                 const std::string& name, ReadParts& parts) {
  const std::string dir = projectsDir + "/" + name;
  Folder open(projects, name.c_str());
  auto stamp = open.stamp();
  if (!stamp) return std::nullopt;
  if (stamp != parts.folder) {
    auto entries = open.entries();
    if (!entries.ok()) return std::nullopt;
    parts.entries = std::move(entries.value());
    ++tChanges;
  }
  parts.folder = settled(stamp);
  ProjectFolder folder(dir, open, parts.entries);
  struct stat raw {};
  if (!open.query(kRawCaptureFile, raw)) return interruptedSummary(dir, name, open);
  return summarize(dir, name, folder, raw, parts);
}

}  // namespace

base::Result<std::string> newProjectDir(const project::Clock& clock) {
  TRY(std::string projects, config::ProjectsDir());
  return project::NewProjectDir(projects, clock);
}

ProjectSummary SummarizeProject(const std::string& projectsDir, const std::string& name) {
  ReadParts parts;
  const std::string clean = base::CleanPath(projectsDir);
  auto p = summarizeIfProject(clean, Folder(clean), name, parts);
  if (p) return *p;
  ProjectSummary empty;
  empty.name = name;
  empty.project_dir = base::JoinPath(projectsDir, name);
  return empty;
}

base::Result<std::vector<ProjectSummary>> ListProjects() {
  TRY(std::string projects, config::ProjectsDir());
  return ListProjectsIn(projects, base::JoinPath(config::AppConfigDir(), kListIndexFile));
}

base::Result<std::vector<ProjectSummary>> ListProjectsIn(const std::string& projectsDir, const std::string& indexPath) {
  std::vector<ProjectSummary> list;
  if (!base::PathExists(projectsDir)) return list;  // nothing recorded yet
  if (!base::IsDir(projectsDir)) {
    return base::Errorf(kErrProjectsNotFolderFmt, projectsDir.c_str());
  }
  // A folder that is there but cannot be read is an error, not an empty list:
  // the user would otherwise think the projects were gone.
  const std::string clean = base::CleanPath(projectsDir);
  Folder projects(clean);
  auto entries = projects.entries();
  if (!entries.ok()) {
    return base::Errorf(kErrProjectsReadFmt, projectsDir.c_str(), entries.error().text().c_str());
  }
  // A new process (or a folder not listed lately) starts from the index file.
  PartsByName before = partsCache().take(projectsDir);
  if (before.empty() && !indexPath.empty()) before = ReadListIndex(indexPath, clean);
  const size_t known = before.size();
  size_t kept = 0;
  tChanges = 0;
  PartsByName now;
  now.reserve(entries->size());
  for (const auto& e : *entries) {
    if (e.type != DT_DIR && e.type != DT_LNK && e.type != DT_UNKNOWN) continue;
    struct stat st {};
    if (e.type != DT_DIR && !(projects.query(e.name.c_str(), st) && S_ISDIR(st.st_mode))) continue;
    ReadParts parts;
    if (auto it = before.find(e.name); it != before.end()) {
      parts = std::move(it->second);
      ++kept;
    }
    auto summary = summarizeIfProject(clean, projects, e.name, parts);
    if (!summary) continue;
    list.push_back(std::move(*summary));
    now.emplace(e.name, std::move(parts));
  }
  // The index follows what changed; without it the next process reads more.
  if (!indexPath.empty() && (tChanges != 0 || kept != known || now.size() != kept)) {
    base::IgnoreError(WriteListIndex(indexPath, clean, now),
                      "the index only saves time: without it the next listing reads more");
  }
  partsCache().put(projectsDir, std::move(now));
  std::sort(list.begin(), list.end(), [](const ProjectSummary& a, const ProjectSummary& b) { return a.name > b.name; });
  return list;
}

base::Error DeleteProject(const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  TRY(std::string projects, config::ProjectsDir());
  return DeleteProjectIn(projects, path);
}

base::Error DeleteProjectIn(const std::string& projectsDir, const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  if (!base::IsInsideFolder(path, projectsDir)) return base::Error(kOutsideProjects);
  return base::RemoveAll(base::AbsPath(path));
}

base::Error copyFile(const std::string& source, const std::string& target) { return base::CopyFile(source, target); }

}  // namespace korvel::app
