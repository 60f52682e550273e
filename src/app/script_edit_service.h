// app/script_edit_service.h: the page's methods for editing a recorded
// script by step, with undo and redo kept in the project. Each method answers
// the script's steps as LoadProjectScript answers them, and whether an undo
// and a redo are possible now. Edits of one studio are made one at a time. A
// new box drops the project's analysis proxy, which was made without it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/feature_service.h"
#include "app/service_host.h"
#include "base/json_fields.h"
#include "base/result.h"
#include "platform/shell.h"
#include "project/script.h"
#include "project/script_edits.h"

namespace korvel::app {

struct ScriptEditState {
  std::vector<project::ScriptStep> segments;
  bool can_undo = false;
  bool can_redo = false;
  KORVEL_JSON_RECORD(ScriptEditState);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("segments", s.segments);
    v("can_undo", s.can_undo);
    v("can_redo", s.can_redo);
  }
};

// The Spanish text of a refused edit.
const char* EditFaultText(project::EditFault fault);

class ScriptEditService : public FeatureService {
 public:
  explicit ScriptEditService(ServiceHost& host) : host_(host) {}

  // EditScript, UndoScriptEdit, RedoScriptEdit and GetScriptEditState.
  void AddMethods(platform::MethodTable& table) override;

  base::Result<ScriptEditState> EditScript(const std::string& projectDir, const project::ScriptEdit& edit);
  // Nothing to undo (or redo) is no error: the state says so.
  base::Result<ScriptEditState> UndoScriptEdit(const std::string& projectDir);
  base::Result<ScriptEditState> RedoScriptEdit(const std::string& projectDir);
  base::Result<ScriptEditState> GetScriptEditState(const std::string& projectDir);

 private:
  base::Result<ScriptEditState> stateOf(const std::string& dir) const;

  ServiceHost& host_;
  std::mutex mu_;
};

}  // namespace korvel::app
