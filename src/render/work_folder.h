// render/work_folder.h: where a render job keeps what it needs only while it
// runs, and how its video reaches its final name. Every job gets a folder of
// its own ("render_tmp-XXXXXX" beside its output, so two jobs on one project
// never share or delete each other's files, and a folder left by a killed
// studio is recognisable by its prefix). The folder goes on every way out.
// A video is written inside it and renamed over its final name only when
// FFmpeg finished and the file holds a picture and a sound stream, so a
// failed or cancelled job never leaves a broken video under the final name.
#pragma once

#include <memory>
#include <string>

#include "base/context.h"
#include "base/result.h"

namespace korvel::render {

inline constexpr const char* kWorkFolderPrefix = "render_tmp-";

class WorkFolder {
 public:
  // Creates "<parent>/render_tmp-XXXXXX" (mode 0755), making `parent` if missing.
  static base::Result<std::unique_ptr<WorkFolder>> Create(const std::string& parent);
  ~WorkFolder();  // removes the folder with everything in it
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }
  // The folder it lives in (where the job's output goes), absolute.
  const std::string& parent() const { return parent_; }
  std::string file(const std::string& name) const;
  // Writes a file of the job (a list, a cue) and answers its path. Not
  // flushed to the disk: it lives only as long as the job. A full disk reads
  // "no queda espacio en el disco en <parent>".
  base::Result<std::string> write(const std::string& name, const std::string& text) const;

 private:
  WorkFolder(std::string parent, std::string path) : parent_(std::move(parent)), path_(std::move(path)) {}
  std::string parent_;
  std::string path_;
};

// Renames the finished `written` over `target` once it is a whole video (as
// FFmpeg at `ffmpeg` describes it). REQUIRES: both on one file system.
// On failure `target` is untouched: an earlier good file stays as it was.
base::Error publishVideo(const base::Context& ctx, const std::string& ffmpeg, const std::string& written,
                         const std::string& target);

}  // namespace korvel::render
