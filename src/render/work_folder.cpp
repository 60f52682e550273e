/*
 * Gives a render job a private folder tied to the life of a WorkFolder object, and moves the
 * finished video out of it. Create makes the folder, file and write work inside it, and the
 * destructor deletes it, so publishVideo has to run while the object is still alive.
 */
#include "render/work_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "media/probe.h"
#include "render/texts.h"

namespace korvel::render {

base::Result<std::unique_ptr<WorkFolder>> WorkFolder::Create(const std::string& parent) {
  // Absolute, because the concat demuxer reads relative names from the list's own folder.
  const std::string dir = base::AbsPath(parent);
  if (base::Error err = base::MkdirAll(dir, 0755)) return err;
  std::string tmpl = base::JoinPath(dir, std::string(kWorkFolderPrefix) + "XXXXXX");
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer ending in a null.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    return base::Error(kWorkFolderFailed + dir + ": " + std::strerror(errno));
  }
  std::string path(buf.data());
  ::chmod(path.c_str(), 0755);
  return std::unique_ptr<WorkFolder>(new WorkFolder(dir, std::move(path)));
}

WorkFolder::~WorkFolder() {
  base::IgnoreError(base::RemoveAll(path_), "a work folder left behind is removed at the next start");
}

std::string WorkFolder::file(const std::string& name) const { return base::JoinPath(path_, name); }

base::Result<std::string> WorkFolder::write(const std::string& name, const std::string& text) const {
  const std::string path = file(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose flushes what is still buffered, so a full disk may show up here and not in fwrite.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && errno == ENOSPC) return base::Error(kDiskFull + parent_);
  if (!ok) return base::Error(kWriteFailed + name + ": " + std::strerror(errno));
  return path;
}

base::Error publishVideo(const base::Context& ctx, const std::string& ffmpeg, const std::string& written,
                         const std::string& target) {
  // Checked before the rename, because the rename replaces an existing target at once.
  if (!media::HasVideoAndAudioStreams(ctx, ffmpeg, written)) {
    return base::Error(kIncompleteVideo);
  }
  if (std::rename(written.c_str(), target.c_str()) != 0) {
    return base::Error(kSaveFailed + base::BaseName(target) + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace korvel::render
