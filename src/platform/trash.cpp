#include "platform/trash.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

struct GObjectFree {
  void operator()(void* p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectFree>;

std::string unescapeUri(const std::string& text) {
  char* raw = g_uri_unescape_string(text.c_str(), nullptr);
  if (!raw) return "";
  std::string out(raw);
  g_free(raw);
  return out;
}

// One entry of a Trash: its "files" item, its ".trashinfo" file and what it says.
struct TrashEntry {
  std::string item, info, originalPath, deletionDate;
  // When the entry was written, to the nanosecond: the date has whole seconds only.
  struct timespec written {};
};

bool trashedLater(const TrashEntry& a, const TrashEntry& b) {
  if (a.deletionDate != b.deletionDate) return a.deletionDate > b.deletionDate;
  if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec > b.written.tv_sec;
  return a.written.tv_nsec > b.written.tv_nsec;
}

// The mount point holding `path`: the highest folder above it on the same device.
std::string mountTop(const std::string& path) {
  std::string dir = path;
  struct stat st {};
  while (::stat(dir.c_str(), &st) != 0) {  // the path itself is gone: start at its nearest parent
    if (dir == "/" || dir.empty()) return "/";
    dir = base::DirName(dir);
  }
  const dev_t dev = st.st_dev;
  while (dir != "/") {
    std::string parent = base::DirName(dir);
    struct stat up {};
    if (::stat(parent.c_str(), &up) != 0 || up.st_dev != dev) break;
    dir = parent;
  }
  return dir;
}

// The Trash folders an item of `path` can be in, each with the folder its
// relative "Path=" lines start from ("" where they are absolute).
std::vector<std::pair<std::string, std::string>> trashFolders(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back(base::JoinPath(g_get_user_data_dir(), "Trash"), "");
  const std::string top = mountTop(path);
  const std::string uid = std::to_string(::geteuid());
  out.emplace_back(base::JoinPath(top, ".Trash", uid), top);
  out.emplace_back(base::JoinPath(top, ".Trash-" + uid), top);
  return out;
}

std::vector<TrashEntry> entriesFrom(const std::string& trash, const std::string& top) {
  std::vector<TrashEntry> out;
  const std::string infoDir = base::JoinPath(trash, "info");
  for (const std::string& name : base::ListDir(infoDir)) {
    if (!base::EndsWith(name, ".trashinfo")) continue;
    auto text = base::ReadFile(base::JoinPath(infoDir, name));
    if (!text.ok()) continue;
    TrashEntry e;
    e.info = base::JoinPath(infoDir, name);
    e.item = base::JoinPath(trash, "files", name.substr(0, name.size() - std::string(".trashinfo").size()));
    std::istringstream lines(text.value());
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (base::StartsWith(line, "Path=")) e.originalPath = unescapeUri(line.substr(5));
      if (base::StartsWith(line, "DeletionDate=")) e.deletionDate = line.substr(13);
    }
    if (e.originalPath.empty()) continue;
    struct stat st {};
    if (::stat(e.info.c_str(), &st) == 0) e.written = st.st_mtim;
    if (e.originalPath.front() != '/') e.originalPath = base::JoinPath(top, e.originalPath);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

bool CanTrash(const std::string& path) {
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                         G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
  return info && g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
}

base::Result<Removal> TrashOrDelete(const std::string& path) {
  if (!base::PathExists(path)) return Removal::kDeleted;
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* err = nullptr;
  if (g_file_trash(file.get(), nullptr, &err)) return Removal::kTrashed;
  const bool noTrash = g_error_matches(err, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
  const std::string why = err ? err->message : "";
  g_clear_error(&err);
  if (!noTrash) return base::Errorf(kErrMoveToTrashFmt, path.c_str(), why.c_str());
  RETURN_IF_ERROR(base::RemoveAll(path));
  return Removal::kDeleted;
}

base::Error RestoreFromTrash(const std::string& originalPath) {
  const std::string target = base::CleanPath(originalPath);
  std::optional<TrashEntry> last;
  for (const auto& [trash, top] : trashFolders(target)) {
    for (TrashEntry& e : entriesFrom(trash, top)) {
      if (base::CleanPath(e.originalPath) != target || !base::PathExists(e.item)) continue;
      if (!last || trashedLater(e, *last)) last = std::move(e);
    }
  }
  if (!last) return base::Errorf(kErrNotInTrashFmt, target.c_str());
  // Never over something that stands there now (a folder made meanwhile included).
  if (::renameat2(AT_FDCWD, last->item.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return base::Errorf(kErrRestoreExistsFmt, target.c_str());
    return base::Errorf(kErrRestoreFmt, target.c_str(), std::strerror(errno));
  }
  return base::RemoveFile(last->info);
}

}  // namespace korvel::platform
