// platform/contained_file.h: opens a file to serve so that what is served is
// what was allowed. The path is resolved once and opened without following a
// link; then the opened descriptor itself is checked: a regular file whose own
// path, as the kernel names it, is the resolved path and lies inside one of
// the allowed folders. A link swapped anywhere on the path between a check and
// the open makes the open fail instead of serving the link's new target.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace korvel::platform {

class ContainedFile {
 public:
  enum class Status { kOpen, kMissing, kRefused };

  // `within` empty: any folder (the caller has vouched for the path).
  static ContainedFile Open(const std::string& path, const std::vector<std::string>& within);

  ContainedFile() = default;
  ~ContainedFile();
  ContainedFile(ContainedFile&& other) noexcept;
  ContainedFile& operator=(ContainedFile&& other) noexcept;
  ContainedFile(const ContainedFile&) = delete;
  ContainedFile& operator=(const ContainedFile&) = delete;

  Status status() const { return status_; }
  int fd() const { return fd_; }
  const struct stat& info() const { return info_; }
  // The resolved path that was opened.
  const std::string& path() const { return path_; }

 private:
  Status status_ = Status::kMissing;
  int fd_ = -1;
  struct stat info_ {};
  std::string path_;
};

// True when `path` (both already resolved) lies strictly inside `folder`,
// compared element-wise.
bool ResolvedPathInside(const std::string& path, const std::string& folder);

}  // namespace korvel::platform
