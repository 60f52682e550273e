// base/files.h: files and paths. Every file the studio writes is replaced
// atomically; every "is this path inside the projects folder" question is
// answered by IsInsideFolder, the one containment check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace korvel::base {

// Reads a whole file. A missing file gives an error of kind NotFound.
Result<std::string> ReadFile(const std::string& path);
// Writes a temporary file in the same folder, flushes it, sets `perms` and
// renames it over `path`: readers see the old content or the new, never half.
// Errors name `path`, never the temporary.
Error WriteFileAtomic(const std::string& path, std::string_view data, unsigned perms = 0644);
// Creates `path`, which must not exist yet (a temporary name of the caller's,
// from TempSiblingPath), writes and flushes `data`; on failure nothing stays.
Error WriteNewFile(const std::string& path, std::string_view data, unsigned perms = 0644);
// Creates a folder and its parents; an existing folder is fine.
Error MkdirAll(const std::string& path, unsigned perms = 0755);
// Removes a file or a whole tree; a missing path is not an error.
Error RemoveAll(const std::string& path);
// Removes one file; a missing file is not an error.
Error RemoveFile(const std::string& path);
bool PathExists(const std::string& path);  // anything at the path, of any kind
bool IsDir(const std::string& path);
bool IsRegularFile(const std::string& path);
// Size in bytes, or -1 when the file cannot be examined.
int64_t FileSize(const std::string& path);
// Names of the entries of a folder (not "." or ".."), sorted; empty on error.
std::vector<std::string> ListDir(const std::string& path);

std::string JoinPath(std::string_view a, std::string_view b);
template <typename... Rest>
std::string JoinPath(std::string_view a, std::string_view b, const Rest&... rest) {
  return JoinPath(JoinPath(a, b), rest...);
}
// Lexically cleaned: no ".", "..", doubled or trailing separators.
std::string CleanPath(std::string_view p);
// Absolute (against the working folder) and cleaned; symbolic links are kept.
std::string AbsPath(std::string_view p);
std::string BaseName(std::string_view p);  // last element
std::string DirName(std::string_view p);  // all but the last element ("." when none)
std::string Extension(std::string_view p);  // ".mp4" of "a/b.mp4"; "" when none

// Absolute, cleaned, with symbolic links resolved for the longest part of the
// path that exists (the rest appended as written).
std::string ResolvePath(const std::string& path);

// True when `path` lies strictly inside `folder` (the folder itself is not
// inside). Both are made absolute and symbolic links resolved as far as the
// path exists, then compared element-wise and case-sensitively: a link inside
// the folder that points elsewhere is outside.
bool IsInsideFolder(const std::string& path, const std::string& folder);

// The folder of the running executable ("" when unknown).
std::string ExecutableDir();
// Searches PATH for an executable file named `name` (or takes `name` as a path
// when it holds a '/'); "" when none is found.
std::string LookPath(const std::string& name);
// A fresh temporary name beside `path` for a file written by another program:
// ".<name>.tmp-<random><ext>" (the extension kept last, so programs still see
// the file's type). Renamed over `path` once whole, it never shows half a file.
std::string TempSiblingPath(const std::string& path);
// Renames `from` over `to`; on failure removes `from`.
Error RenameOver(const std::string& from, const std::string& to);
// True for the names of the atomic writers' temporaries (".<name>.tmp-*").
bool IsAtomicTempName(std::string_view name);

// A new, empty temporary folder whose name starts with `prefix`.
Result<std::string> MakeTempDir(const std::string& prefix);
// Copies a file's bytes to a new or replaced file.
Error CopyFile(const std::string& from, const std::string& to);

}  // namespace korvel::base
