#include "platform/trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "platform/contained_file.h"
#include "platform/texts.h"

namespace korvel::platform {
namespace {

// Drops the one reference the pointer owns. unique_ptr does not call it for null, which
// g_object_unref would not accept.
struct GObjectFree {
  void operator()(void* p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectFree>;

// Paths are recorded percent-encoded: "/a%20b" becomes "/a b". An invalid escape gives "", which
// makes the caller skip the entry.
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

// Dates are compared as text, which follows time because they are written year first with fixed
// widths. Within the same second the info file's own time decides.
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
  // For top "/media/disk" and user 1000 these are "/media/disk/.Trash/1000" and
  // "/media/disk/.Trash-1000".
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

// A descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder holding a path, opened from the containing folder down one name
// at a time without following a link, and the path's last name. `missing`:
// a folder on the way is not there (nothing at the path, then).
struct HeldParent {
  Fd dir;
  std::string name;
  bool missing = false;
};

base::Result<HeldParent> holdParent(const std::string& path, const std::string& within) {
  const std::string target = base::CleanPath(path);
  char buf[PATH_MAX];
  const std::string root = ::realpath(within.c_str(), buf) ? std::string(buf) : std::string();
  HeldParent held;
  if (root.empty() && errno == ENOENT && ResolvedPathInside(target, base::CleanPath(within))) {
    held.missing = true;  // no folder, nothing in it
    return held;
  }
  if (root.empty() || !ResolvedPathInside(target, root)) {
    return base::Errorf(kErrTrashOutsideFmt, target.c_str(), within.c_str());
  }
  held.dir = Fd(::open(root.c_str(), kDirFlags & ~O_NOFOLLOW));
  if (!held.dir.ok()) return base::Error(std::strerror(errno));
  const std::string rel = target.substr(root == "/" ? 1 : root.size() + 1);
  size_t start = 0;
  for (size_t slash = rel.find('/'); slash != std::string::npos; slash = rel.find('/', start)) {
    const std::string name = rel.substr(start, slash - start);
    Fd next(::openat(held.dir.get(), name.c_str(), kDirFlags));
    if (!next.ok()) {
      if (errno == ENOENT) {
        held.missing = true;
        return held;
      }
      if (errno == ELOOP || errno == ENOTDIR) return base::Error(kErrTrashLinkOnWay);
      return base::Error(std::strerror(errno));
    }
    held.dir = std::move(next);
    start = slash + 1;
  }
  held.name = rel.substr(start);
  return held;
}

// Deletes `name` in `dir` and, for a folder, all it holds, never following a link.
base::Error removeTreeAt(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? base::Error() : base::Error(std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) {
    int fd = ::openat(dir, name.c_str(), kDirFlags);
    if (fd < 0) return base::Error(std::strerror(errno));
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
      ::close(fd);
      return base::Error(std::strerror(errno));
    }
    std::vector<std::string> names;
    while (dirent* e = ::readdir(listing)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    }
    base::Error err;
    for (const auto& n : names) {
      if ((err = removeTreeAt(::dirfd(listing), n))) break;
    }
    ::closedir(listing);
    RETURN_IF_ERROR(err);
  }
  if (::unlinkat(dir, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
    return base::Error(std::strerror(errno));
  }
  return {};
}

// A Trash folder open for writing: its "files" and "info" folders, and the
// folder its "Path=" lines are relative to ("" where they are absolute).
struct OpenTrash {
  Fd files, info;
  std::string top;
};

base::Result<OpenTrash> openTrash(const std::string& trash, const std::string& top) {
  for (const char* part : {"files", "info"}) RETURN_IF_ERROR(base::MkdirAll(base::JoinPath(trash, part), 0700));
  OpenTrash t;
  t.files = Fd(::open(base::JoinPath(trash, "files").c_str(), kDirFlags));
  t.info = Fd(::open(base::JoinPath(trash, "info").c_str(), kDirFlags));
  if (!t.files.ok() || !t.info.ok()) return base::Error(kErrTrashFolder);
  t.top = top;
  return t;
}

std::string homeTrash() { return base::JoinPath(g_get_user_data_dir(), "Trash"); }

// Whether an item on device `dev` goes to the home's Trash.
bool onHomeTrashDevice(dev_t dev) {
  const std::string home = homeTrash();
  if (base::MkdirAll(home, 0700)) return false;
  struct stat st {};
  return ::stat(home.c_str(), &st) == 0 && st.st_dev == dev;
}

// The Trash at the top of the mount holding `path`, made when missing.
base::Result<OpenTrash> mountTrash(const std::string& path) {
  const std::string top = mountTop(path);
  const std::string own = base::JoinPath(top, ".Trash-" + std::to_string(::geteuid()));
  struct stat st {};
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return base::Error(kErrTrashFolder);
  if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return base::Error(kErrTrashFolder);
  }
  return openTrash(own, top);
}

std::string trashInfoText(const std::string& path, const std::string& top) {
  std::string recorded = top.empty() ? path : path.substr(top == "/" ? 1 : top.size() + 1);
  char* escaped = g_uri_escape_string(recorded.c_str(), "/", FALSE);
  std::string path_line = escaped ? escaped : recorded;
  g_free(escaped);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[32];
  std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &tm);
  return "[Trash Info]\nPath=" + path_line + "\nDeletionDate=" + date + "\n";
}

// Moves `name` in `dir` into the Trash under a name of its own, its info file first.
base::Error moveIntoTrash(int dir, const std::string& name, const std::string& path, const OpenTrash& trash) {
  const std::string text = trashInfoText(path, trash.top);
  for (int n = 1; n < 10000; ++n) {
    const std::string entry = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info = entry + ".trashinfo";
    int fd = ::openat(trash.info.get(), info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return base::Error(std::strerror(errno));
    }
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    written = ::close(fd) == 0 && written;
    if (written && ::renameat2(dir, name.c_str(), trash.files.get(), entry.c_str(), RENAME_NOREPLACE) == 0) return {};
    int cause = written ? errno : EIO;
    ::unlinkat(trash.info.get(), info.c_str(), 0);
    if (cause == EEXIST) continue;  // a stray item of that name without its info
    return base::Error(std::strerror(cause));
  }
  return base::Error(std::strerror(EEXIST));
}

}  // namespace

bool CanTrash(const std::string& path) {
  GPtr<GFile> file(g_file_new_for_path(path.c_str()));
  // A symlink is asked about itself, not about its target. A failed query gives null and so
  // answers false.
  GPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                         G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
  return info && g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
}

base::Result<Removal> TrashOrDelete(const std::string& path, const std::string& within) {
  auto fail = [&](const std::string& why) { return base::Errorf(kErrMoveToTrashFmt, path.c_str(), why.c_str()); };
  auto held = holdParent(path, within);
  if (!held.ok()) return fail(held.error().text());
  if (held->missing) return Removal::kDeleted;
  const int dir = held->dir.get();
  struct stat st {};
  if (::fstatat(dir, held->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return Removal::kDeleted;
    return fail(std::strerror(errno));
  }
  const bool home = onHomeTrashDevice(st.st_dev);
  // Where the item's own mount has no Trash (GIO's answer), deleting is final.
  if (!home && !CanTrash(path)) {
    if (auto err = removeTreeAt(dir, held->name)) return fail(err.text());
    return Removal::kDeleted;
  }
  auto trash = home ? openTrash(homeTrash(), "") : mountTrash(path);
  if (!trash.ok()) return fail(trash.error().text());
  if (auto err = moveIntoTrash(dir, held->name, base::CleanPath(path), *trash)) return fail(err.text());
  return Removal::kTrashed;
}

base::Error RestoreFromTrash(const std::string& originalPath, const std::string& within) {
  const std::string target = base::CleanPath(originalPath);
  std::optional<TrashEntry> last;
  for (const auto& [trash, top] : trashFolders(target)) {
    for (TrashEntry& e : entriesFrom(trash, top)) {
      if (base::CleanPath(e.originalPath) != target || !base::PathExists(e.item)) continue;
      if (!last || trashedLater(e, *last)) last = std::move(e);
    }
  }
  if (!last) return base::Errorf(kErrNotInTrashFmt, target.c_str());
  auto held = holdParent(target, within);
  if (!held.ok()) return base::Errorf(kErrRestoreFmt, target.c_str(), held.error().text().c_str());
  if (held->missing) return base::Errorf(kErrRestoreFmt, target.c_str(), std::strerror(ENOENT));
  // Never over something that stands there now (a folder made meanwhile included).
  if (::renameat2(AT_FDCWD, last->item.c_str(), held->dir.get(), held->name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return base::Errorf(kErrRestoreExistsFmt, target.c_str());
    return base::Errorf(kErrRestoreFmt, target.c_str(), std::strerror(errno));
  }
  return base::RemoveFile(last->info);
}

}  // namespace korvel::platform
