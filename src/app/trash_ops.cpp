// Deleting projects and dubs into the user's Trash, and taking them back. The
// page asks CanMoveToTrash before it confirms, so the user knows when a
// deletion is final (a file system without a Trash).
#include "app/app.h"
#include "app/texts.h"
#include "base/files.h"
#include "base/text.h"
#include "config/folders.h"

namespace korvel::app {

base::Error App::removeToTrash(const std::string& resolved) {
  if (!effects_.moveToTrash) return base::RemoveAll(resolved);
  return effects_.moveToTrash(resolved).error();
}

base::Error App::DeleteProject(const std::string& path) {
  if (base::TrimSpace(path).empty()) return {};
  RETURN_IF_ERROR(config::ProjectsDir().error());  // no home: that error, as before
  TRY(std::string dir, paths_.projectFolder(path));
  return removeToTrash(dir);
}

base::Result<bool> App::CanMoveToTrash(const std::string& path) {
  TRY(std::string target, paths_.projectFolder(path));
  return effects_.canTrash && effects_.canTrash(target);
}

base::Error App::RestoreFromTrash(const std::string& path) {
  TRY(std::string target, paths_.projectFolder(path));
  if (!effects_.restoreFromTrash) return base::Error(kErrNoTrash);
  return effects_.restoreFromTrash(target);
}

}  // namespace korvel::app
