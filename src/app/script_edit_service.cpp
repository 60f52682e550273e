/*
 * Lets the page change a project's stored script, step back and forth through its edits, and read
 * where it stands. Each call resolves the project folder first, then holds mu_ while the project
 * functions work on the files, and answers with the state read back from disk, so the page gets
 * what is stored rather than what it asked for.
 */
#include "app/script_edit_service.h"

#include "app/bind_method.h"
#include "app/texts.h"
#include "base/files.h"
#include "project/edit_history.h"
#include "project/files.h"
#include "project/script_file.h"

namespace korvel::app {

const char* EditFaultText(project::EditFault fault) {
  using F = project::EditFault;
  switch (fault) {
    case F::None:
      return "";
    case F::UnknownKind:
      return kErrEditUnknownKind;
    case F::NoSuchStep:
      return kErrEditNoSuchStep;
    case F::NoSuchTarget:
      return kErrEditNoSuchTarget;
    case F::NoSuchMark:
      return kErrEditNoSuchMark;
    case F::EmptyRange:
      return kErrEditEmptyRange;
    case F::NoPictureLeft:
      return kErrEditNoPictureLeft;
    case F::SplitOutside:
      return kErrEditSplitOutside;
    case F::NotAdjacent:
      return kErrEditNotAdjacent;
    case F::LastStep:
      return kErrEditLastStep;
    case F::EmptyBox:
      return kErrEditEmptyBox;
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler that
  // checks enum switches can point out a fault added without its text.
  return kErrEditUnknownKind;
}

void ScriptEditService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.push_back(bind(*this, "EditScript", &ScriptEditService::EditScript));
  table.push_back(bind(*this, "UndoScriptEdit", &ScriptEditService::UndoScriptEdit));
  table.push_back(bind(*this, "RedoScriptEdit", &ScriptEditService::RedoScriptEdit));
  table.push_back(bind(*this, "GetScriptEditState", &ScriptEditService::GetScriptEditState));
}

// Takes no lock itself: callers hold mu_, so the script and its history are read with no other
// call of this service changing them in between.
base::Result<ScriptEditState> ScriptEditService::stateOf(const std::string& dir) const {
  TRY(project::Script script, project::LoadProjectScript(dir));
  const project::EditHistory h = project::ReadEditHistory(dir);
  // The flags go by position, undo before redo; swapped, they would still compile.
  return ScriptEditState{std::move(script.segments), !h.undo.empty(), !h.redo.empty()};
}

base::Result<ScriptEditState> ScriptEditService::EditScript(const std::string& projectDir,
                                                            const project::ScriptEdit& edit) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  std::lock_guard lock(mu_);
  auto made = project::EditStoredScript(dir, edit);
  if (!made.ok()) return base::Errorf(kErrEditFailedFmt, made.error());
  // The edit can fail in two ways: the call itself fails, handled above with its cause, or it
  // succeeds and names a fault, which becomes a fixed text. None is ruled out here, so its empty
  // text never becomes an error.
  if (made.value() != project::EditFault::None) return base::Error(EditFaultText(made.value()));
  if (edit.kind == "redact") {
    // The analysis proxy was made without the box: the next analysis makes
    // it again, covered, rather than upload what the box hides.
    const std::string proxy = base::JoinPath(dir, project::kProxyFile);
    base::Error removed = base::RemoveFile(proxy);
    // A proxy that is not there needs no removing; one that stays would be uploaded uncovered.
    if (!removed.ok() && base::PathExists(proxy)) return base::Errorf(kErrProxyKeptFmt, removed);
  }
  return stateOf(dir);
}

base::Result<ScriptEditState> ScriptEditService::UndoScriptEdit(const std::string& projectDir) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  std::lock_guard lock(mu_);
  auto undone = project::UndoStoredEdit(dir);
  // Only a failure is told apart here; what a success holds is not looked at, and the page learns
  // the outcome from the state.
  if (!undone.ok()) return base::Errorf(kErrUndoFailedFmt, undone.error());
  return stateOf(dir);
}

base::Result<ScriptEditState> ScriptEditService::RedoScriptEdit(const std::string& projectDir) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  std::lock_guard lock(mu_);
  auto redone = project::RedoStoredEdit(dir);
  if (!redone.ok()) return base::Errorf(kErrRedoFailedFmt, redone.error());
  return stateOf(dir);
}

base::Result<ScriptEditState> ScriptEditService::GetScriptEditState(const std::string& projectDir) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  // Reading locks too, so it cannot fall in the middle of an edit, undo or redo.
  std::lock_guard lock(mu_);
  return stateOf(dir);
}

}  // namespace korvel::app
