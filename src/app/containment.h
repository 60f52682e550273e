// app/containment.h: what a bound method may touch on disk. The page names
// folders and files by their paths; every one of them must lie inside the
// projects folder (links resolved), or be a file the user picked in a dialog
// during this session, or the brand assets folder's own files. A refused path
// is a Spanish error and nothing is read, written, deleted, uploaded or opened.
// Accepted paths come back absolute and resolved, so no program ever receives
// a relative path that could read as one of its options.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "app/workspace.h"
#include "base/result.h"

namespace korvel::app {

inline constexpr const char* kErrProjectFolderRequired = "carpeta de proyecto requerida";
inline constexpr const char* kErrPathOutsideProjects = kOutsideProjects;
inline constexpr const char* kErrOutputName =
    "nombre de archivo de salida no válido: debe ser un nombre simple terminado en .mp4, sin carpetas ni guion inicial";
inline constexpr const char* kErrNothingToOpen = "no existe el archivo o la carpeta que se quiere abrir";

// The render's output name: "" stays "" (the default name); otherwise a plain
// file name without separators or a leading "-" that ends in ".mp4".
base::Result<std::string> CheckOutputFileName(const std::string& name);

class PathGuard {
 public:
  // A project folder named by the page: blank is `blankText` ("carpeta de
  // proyecto requerida" unless the method words it otherwise), outside the
  // projects folder is refused. Answers it resolved.
  base::Result<std::string> projectFolder(const std::string& dir,
                                          const char* blankText = kErrProjectFolderRequired) const;
  // A file the page names as input (a clip, a screenshot, a video to upload):
  // blank stays blank; otherwise inside the projects folder, inside the brand
  // assets folder, or picked by the user. Answers it resolved.
  base::Result<std::string> inputFile(const std::string& path) const;
  // A file the page names that must be a project's own (a video to upload, a
  // screenshot to embed): blank stays blank; otherwise inside the projects folder.
  base::Result<std::string> projectFile(const std::string& path) const;
  // A path handed to the desktop to open: it must exist and lie inside the
  // projects or brand assets folder. Answers it resolved.
  base::Result<std::string> openable(const std::string& path) const;

  // The user chose this file in a dialog: it may be read from now on.
  void rememberPicked(const std::string& path);

 private:
  bool insideAllowedFolders(const std::string& resolved) const;

  mutable std::mutex mu_;
  std::set<std::string> picked_;  // resolved paths
};

}  // namespace korvel::app
