/*
 * Wraps POSIX calls and std::filesystem so that failures come back as values, and does path
 * arithmetic on text. Both writers share writeNew; the atomic one adds a rename from a hidden
 * sibling. Joined, absolute and resolved paths all pass through CleanPath, which gives them one
 * spelling, so containment can be decided by comparing strings.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace korvel::base {
namespace {

// Callers that close or unlink before reporting save errno first and pass it as `err`, because
// those calls may change it.
Error errnoError(const std::string& op, const std::string& path, int err) {
  return Error(fmt::format("{} {}: {}", op, path, std::strerror(err)),
               err == ENOENT ? ErrorKind::NotFound : ErrorKind::Other);
}

std::string randomSuffix() {
  // One generator per thread needs no lock. The mask keeps 48 bits, printed as 12 hex digits: 255
  // gives 0000000000ff.
  static thread_local std::mt19937_64 rng(std::random_device{}());
  return fmt::format("{:012x}", rng() & 0xffffffffffffULL);
}

}  // namespace

Result<std::string> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errnoError("open", path, errno);
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return errnoError("read", path, e);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

namespace {

// Creates `path` (which must not exist), writes and flushes `data`; on failure
// nothing stays and the error names `shown`, the file the caller knows.
Error writeNew(const std::string& path, std::string_view data, unsigned perms, const std::string& shown) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms & 07777);
  if (fd < 0) return errnoError("open", shown, errno);
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return errnoError("write", shown, e);
    }
    off += static_cast<size_t>(n);
  }
  // The umask cuts the mode given to open, so fchmod sets it in full: 0666 under umask 022 is
  // created as 0644 and ends as 0666. fsync comes before WriteFileAtomic's rename, so the final
  // name is not given to unflushed data.
  if (::fchmod(fd, perms & 07777) != 0 || ::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return errnoError("sync", shown, e);
  }
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(path.c_str());
    return errnoError("close", shown, e);
  }
  return {};
}

}  // namespace

Error WriteNewFile(const std::string& path, std::string_view data, unsigned perms) {
  return writeNew(path, data, perms, path);
}

Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned perms) {
  // The temporary sits in the same folder because rename cannot cross file systems. If `path` is a
  // symbolic link, the link itself is replaced, not its target.
  std::string tmp = JoinPath(DirName(path), "." + BaseName(path) + ".tmp-" + randomSuffix());
  RETURN_IF_ERROR(writeNew(tmp, data, perms, path));
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return errnoError("rename", path, e);
  }
  return {};
}

Error MkdirAll(const std::string& path, unsigned perms) {
  if (path.empty()) return {};
  if (IsDir(path)) return {};
  std::string parent = DirName(path);
  if (parent != path && parent != "." && parent != "/") RETURN_IF_ERROR(MkdirAll(parent, perms));
  // EEXIST is accepted because another process may create the folder after the test above; the
  // IsDir check that follows rejects a plain file of that name.
  if (::mkdir(path.c_str(), perms & 07777) != 0 && errno != EEXIST) return errnoError("mkdir", path, errno);
  if (!IsDir(path)) return Error(fmt::format("mkdir {}: not a directory", path));
  return {};
}

Error RemoveAll(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return Error(fmt::format("remove {}: {}", path, ec.message()));
  return {};
}

Error RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return errnoError("remove", path, errno);
  return {};
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as present here but is neither a folder
  // nor a regular file to the checks below.
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return CleanPath(b);
  if (b.empty()) return CleanPath(a);
  // An absolute second part replaces the first: /a joined with /b is /b.
  if (b.front() == '/') return CleanPath(b);
  std::string s(a);
  s += '/';
  s += b;
  return CleanPath(s);
}

std::string CleanPath(std::string_view p) {
  if (p.empty()) return ".";
  bool rooted = p.front() == '/';
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view part = p.substr(i, j - i);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // A ".." removes the name before it: /a/b/../c becomes /a/c. At the root there is nothing to
      // remove, so /../x is /x, while a relative ../x keeps its dots. Links are not consulted.
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(part);
    } else {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += '/';
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

std::string AbsPath(std::string_view p) {
  if (!p.empty() && p.front() == '/') return CleanPath(p);
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  return JoinPath(cwd, p);
}

std::string BaseName(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) return std::string(p);
  if (p.size() == 1) return "/";
  return std::string(p.substr(slash + 1));
}

// The cut is at the last slash, even a trailing one: a/b/ gives a/b, where BaseName gives b.
std::string DirName(std::string_view p) {
  size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return CleanPath(p.substr(0, slash));
}

std::string Extension(std::string_view p) {
  std::string base = BaseName(p);
  // Searching the last element alone keeps dots in folder names out: v1.2/clip has no extension,
  // a.tar.gz gives .gz, and .profile gives .profile.
  size_t dot = base.rfind('.');
  if (dot == std::string::npos) return "";
  return base.substr(dot);
}

std::string ResolvePath(const std::string& path) {
  fs::path p = AbsPath(path);
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(p, ec);
  if (ec) return CleanPath(p.string());
  return CleanPath(resolved.string());
}

bool IsInsideFolder(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  std::string p = ResolvePath(path);
  std::string f = ResolvePath(folder);
  // The root already ends in a slash, so the test below, which expects one after the folder's
  // text, would reject what lies under it.
  if (f == "/") return p != "/";
  // The slash test stops a shared prefix from matching: for folder /p/a, the path /p/ab/x has b at
  // index 4 and is outside, while /p/a/x has the slash there and is inside.
  return p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

std::string LookPath(const std::string& name) {
  auto executable = [](const std::string& p) { return IsRegularFile(p) && ::access(p.c_str(), X_OK) == 0; };
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return executable(name) ? name : "";
  const char* env = std::getenv("PATH");
  std::string path = env ? env : "";
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find(':', i);
    if (j == std::string::npos) j = path.size();
    std::string dir = path.substr(i, j - i);
    // An empty PATH entry means the working folder. An unset or empty PATH counts as one such
    // entry, so that folder is still searched.
    if (dir.empty()) dir = ".";
    std::string candidate = JoinPath(dir, name);
    if (executable(candidate)) return AbsPath(candidate);
    i = j + 1;
  }
  return "";
}

std::string TempSiblingPath(const std::string& path) {
  // Only a name is made, nothing on disk: out/v.mp4 gives out/.v.mp4.tmp-, twelve hex digits, then
  // .mp4.
  return JoinPath(DirName(path), "." + BaseName(path) + ".tmp-" + randomSuffix() + Extension(path));
}

Error RenameOver(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int e = errno;
    ::unlink(from.c_str());
    return errnoError("rename", to, e);
  }
  return {};
}

bool IsAtomicTempName(std::string_view name) {
  // The search starts at index 1, so a name such as .tmp-ab, with no file name before the marker,
  // does not match.
  return name.size() > 1 && name.front() == '.' && name.find(".tmp-", 1) != std::string_view::npos;
}

Result<std::string> MakeTempDir(const std::string& prefix) {
  std::error_code ec;
  std::string base = fs::temp_directory_path(ec).string();
  if (ec) base = "/tmp";
  std::string tmpl = JoinPath(base, prefix + "XXXXXX");
  // mkdtemp replaces the X characters in place, so it needs a writable copy that ends in a null
  // byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return errnoError("mkdtemp", tmpl, errno);
  return std::string(buf.data());
}

Error CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return Error(fmt::format("copy {} -> {}: {}", from, to, ec.message()));
  return {};
}

}  // namespace korvel::base
