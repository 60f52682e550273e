/*
 * Removes temporaries and render work folders left on disk, and provides the lock file and start
 * time that help tell a dead studio's files from a live one's. RemoveLeftovers does not take or
 * check the lock itself, so the caller must hold it from AcquireStudioLock first. Project folders
 * are walked in depth, settings folders only at their top level.
 */
#include "app/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>

#include "base/files.h"
#include "base/text.h"

namespace korvel::app {

namespace fs = std::filesystem;

int AcquireStudioLock(const std::string& settingsDir) {
  if (base::MkdirAll(settingsDir, 0700)) return -1;
  const std::string path = base::JoinPath(settingsDir, ".studio.lock");
  // O_CLOEXEC keeps the descriptor out of programs started later; a child that inherited it would
  // hold the lock after the studio had gone.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // LOCK_NB makes a second studio fail at once instead of waiting for the first to quit.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void ReleaseStudioLock(int fd) {
  if (fd >= 0) ::close(fd);  // closing drops the lock
}

std::chrono::system_clock::time_point ProcessStartTime() {
  // Field 22 of /proc/self/stat: start time in clock ticks after boot; "btime"
  // of /proc/stat: the boot time in seconds since the epoch.
  const std::string stat = base::ReadFile("/proc/self/stat").value();
  // The second field is the program's name in parentheses and may itself hold spaces or ")", so
  // counting starts after the last ")", at field 3.
  size_t close = stat.rfind(')');
  long long ticks = -1;
  if (close != std::string::npos) {
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
      if (i == 22) ticks = std::atoll(field.c_str());
    }
  }
  long long boot = -1;
  std::istringstream procStat(base::ReadFile("/proc/stat").value());
  for (std::string line; std::getline(procStat, line);) {
    if (base::StartsWith(line, "btime ")) boot = std::atoll(line.c_str() + 6);
  }
  const long hz = ::sysconf(_SC_CLK_TCK);
  // When a figure cannot be read, the present moment stands in for the start time.
  if (ticks < 0 || boot < 0 || hz <= 0) return std::chrono::system_clock::now();
  // Multiplying before dividing keeps the milliseconds: 12345 ticks at 100 per second give 123450
  // ms after boot.
  return std::chrono::system_clock::from_time_t(static_cast<time_t>(boot)) +
         std::chrono::milliseconds(ticks * 1000 / hz);
}

namespace {

bool isRenderWorkFolder(const std::string& name) {
  return base::StartsWith(name, kRenderWorkFolderPrefix) ||
         base::StartsWith(name, std::string(".") + kRenderWorkFolderPrefix);
}

void removeInto(const std::string& path, std::vector<std::string>& removed) {
  if (base::RemoveAll(path).ok()) removed.push_back(path);
}

// Walks one project folder without following links.
void sweepProject(const std::string& dir, std::vector<std::string>& removed) {
  std::error_code ec;
  // Paths are gathered first and removed after the walk, so the iterator never steps through a
  // tree being deleted. An error ends the walk, but what was found by then is still removed.
  std::vector<std::string> doomed;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeEc;
    // A link to a folder does not count as a folder, so a link named like a work folder is left in
    // place.
    const bool folder = it->is_directory(typeEc) && !it->is_symlink(typeEc);
    if (folder && isRenderWorkFolder(name)) {
      doomed.push_back(it->path().string());
      // The whole folder goes, so its contents need no visit.
      it.disable_recursion_pending();
    } else if (base::IsAtomicTempName(name)) {
      doomed.push_back(it->path().string());
      if (folder) it.disable_recursion_pending();
    }
  }
  for (const auto& path : doomed) removeInto(path, removed);
}

}  // namespace

std::vector<std::string> RemoveLeftovers(const LeftoverFolders& folders) {
  std::vector<std::string> removed;
  if (!folders.projectsDir.empty()) {
    for (const auto& name : base::ListDir(folders.projectsDir)) {
      const std::string path = base::JoinPath(folders.projectsDir, name);
      // Tested before IsDir, so a temporary goes whole, be it a file or a folder, and is not swept
      // as a project.
      if (base::IsAtomicTempName(name))
        removeInto(path, removed);
      else if (base::IsDir(path) && !fs::is_symlink(path))
        sweepProject(path, removed);
    }
  }
  for (const auto& dir : folders.settingsDirs) {
    for (const auto& name : base::ListDir(dir)) {
      if (base::IsAtomicTempName(name)) removeInto(base::JoinPath(dir, name), removed);
    }
  }
  return removed;
}

}  // namespace korvel::app
