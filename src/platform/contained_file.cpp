#include "platform/contained_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace korvel::platform {
namespace {

// realpath(3), "" when the path cannot be resolved.
std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// The path the kernel holds for an open descriptor.
std::string descriptorPath(int fd) {
  char buf[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), buf, sizeof(buf));
  return n > 0 && static_cast<size_t>(n) < sizeof(buf) ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool missing(int err) { return err == ENOENT || err == ENOTDIR; }

}  // namespace

bool ResolvedPathInside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

ContainedFile ContainedFile::Open(const std::string& path, const std::vector<std::string>& within) {
  ContainedFile f;
  f.path_ = resolved(path);
  if (f.path_.empty()) {
    f.status_ = missing(errno) ? Status::kMissing : Status::kRefused;
    return f;
  }
  // O_NONBLOCK: opening a named pipe must not wait for a writer.
  f.fd_ = ::open(f.path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (f.fd_ < 0) {
    f.status_ = missing(errno) ? Status::kMissing : Status::kRefused;
    return f;
  }
  if (::fstat(f.fd_, &f.info_) != 0 || !S_ISREG(f.info_.st_mode)) {
    f.status_ = Status::kMissing;
    return f;
  }
  // A folder on the way swapped for a link between resolving and opening
  // leaves the descriptor somewhere else: its own path tells.
  if (descriptorPath(f.fd_) != f.path_) {
    f.status_ = Status::kRefused;
    return f;
  }
  bool inside = within.empty();
  for (const auto& folder : within) {
    std::string root = resolved(folder);
    if (ResolvedPathInside(f.path_, root)) inside = true;
  }
  f.status_ = inside ? Status::kOpen : Status::kRefused;
  return f;
}

ContainedFile::~ContainedFile() {
  if (fd_ >= 0) ::close(fd_);
}

ContainedFile::ContainedFile(ContainedFile&& other) noexcept
    : status_(other.status_), fd_(std::exchange(other.fd_, -1)), info_(other.info_), path_(std::move(other.path_)) {}

ContainedFile& ContainedFile::operator=(ContainedFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    status_ = other.status_;
    fd_ = std::exchange(other.fd_, -1);
    info_ = other.info_;
    path_ = std::move(other.path_);
  }
  return *this;
}

}  // namespace korvel::platform
