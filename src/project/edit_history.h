// project/edit_history.h: the script's edits as they are made, kept with the
// project. Each edit is saved at once (the script replaced atomically) and
// remembered in "script_history.json" beside it with the script's text before
// it, so a studio opened again can still undo the last edits, and an undo
// gives back the very bytes the script had.
#pragma once

#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/result.h"
#include "project/script_edits.h"

namespace korvel::project {

// The edits kept: older ones are forgotten. The whole history is rewritten
// with each edit, so it stays short.
inline constexpr size_t kMaxKeptEdits = 50;

struct HistoryEntry {
  std::string before;  // "script.json" as it was
  std::string after;  // omit; redo: as it was when undone (an undo needs only `before`)
  KORVEL_JSON_RECORD(HistoryEntry);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("before", s.before);
    v.omitEmpty("after", s.after);
  }
};

struct EditHistory {
  std::vector<HistoryEntry> undo;  // oldest first
  std::vector<HistoryEntry> redo;  // the last undone at the back
  KORVEL_JSON_RECORD(EditHistory);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("undo", s.undo);
    v("redo", s.redo);
  }
};

// The project's history; none yet (or an unreadable one) is an empty history.
EditHistory ReadEditHistory(const std::string& projectDir);

// Makes `edit` on the stored script and saves it. A refused edit answers its
// fault and changes nothing; a script that cannot be read or written answers
// that error.
base::Result<EditFault> EditStoredScript(const std::string& projectDir, const ScriptEdit& edit);

// Gives the script back its text before the last edit (undo) or after the
// last undone one (redo). Answers false, changing nothing, when there is none.
base::Result<bool> UndoStoredEdit(const std::string& projectDir);
base::Result<bool> RedoStoredEdit(const std::string& projectDir);

}  // namespace korvel::project
