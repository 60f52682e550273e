#include "project/edit_history.h"

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "base/json.h"
#include "project/files.h"

namespace korvel::project {

namespace {

std::string scriptPath(const std::string& dir) { return base::JoinPath(dir, kScriptFile); }

base::Error writeHistory(const std::string& dir, const EditHistory& h) {
  return base::WriteJsonFile(base::JoinPath(dir, kScriptHistoryFile), h.toJson(), 0644);
}

base::Error writeScriptText(const std::string& dir, const std::string& text) {
  return base::WriteFileAtomic(scriptPath(dir), text, 0644);
}

// The largest id among the clips in the audio folder, plus one: a new step
// must not pick up the voice a deleted step left there.
int firstIdAfterClips(const std::string& dir) {
  int next = 1;
  for (const std::string& name : base::ListDir(base::JoinPath(dir, kAudioFolder))) {
    int id = 0;
    if (std::sscanf(name.c_str(), "seg_%d.", &id) == 1) next = std::max(next, id + 1);
  }
  return next;
}

}  // namespace

EditHistory ReadEditHistory(const std::string& projectDir) {
  auto text = base::ReadFile(base::JoinPath(projectDir, kScriptHistoryFile));
  if (!text.ok()) return {};
  auto h = base::DecodeRecord<EditHistory>(text.value());
  return h.ok() ? std::move(h).value() : EditHistory{};
}

base::Result<EditFault> EditStoredScript(const std::string& projectDir, const ScriptEdit& edit) {
  TRY(std::string before, base::ReadFile(scriptPath(projectDir)));
  TRY(Script script, base::DecodeRecord<Script>(before));
  EditOutcome made = ApplyScriptEdit(std::move(script), edit, firstIdAfterClips(projectDir));
  if (made.fault != EditFault::None) return made.fault;
  const std::string after = base::DumpJson(made.script.toJson());
  // The history first: a crash between the two writes leaves an undo that
  // changes nothing, never an edit that cannot be undone.
  EditHistory h = ReadEditHistory(projectDir);
  h.undo.push_back({before, ""});
  if (h.undo.size() > kMaxKeptEdits) h.undo.erase(h.undo.begin(), h.undo.end() - kMaxKeptEdits);
  h.redo.clear();
  RETURN_IF_ERROR(writeHistory(projectDir, h));
  RETURN_IF_ERROR(writeScriptText(projectDir, after));
  return EditFault::None;
}

base::Result<bool> UndoStoredEdit(const std::string& projectDir) {
  EditHistory h = ReadEditHistory(projectDir);
  if (h.undo.empty()) return false;
  TRY(std::string current, base::ReadFile(scriptPath(projectDir)));
  HistoryEntry last = h.undo.back();
  // The script first: a crash between the writes leaves the undo to be made
  // again, which changes nothing more.
  RETURN_IF_ERROR(writeScriptText(projectDir, last.before));
  h.undo.pop_back();
  // Redo gives back the script as it was at the undo, with any save made
  // after the edit.
  h.redo.push_back({last.before, current});
  RETURN_IF_ERROR(writeHistory(projectDir, h));
  return true;
}

base::Result<bool> RedoStoredEdit(const std::string& projectDir) {
  EditHistory h = ReadEditHistory(projectDir);
  if (h.redo.empty()) return false;
  TRY(std::string current, base::ReadFile(scriptPath(projectDir)));
  HistoryEntry undone = h.redo.back();
  RETURN_IF_ERROR(writeScriptText(projectDir, undone.after));
  h.redo.pop_back();
  h.undo.push_back({current, ""});
  RETURN_IF_ERROR(writeHistory(projectDir, h));
  return true;
}

}  // namespace korvel::project
