#include "dubbing/project_script.h"

#include "base/files.h"

namespace korvel::dubbing {

std::optional<api::ScriptResponse> usableScript(const std::string& projectDir) {
  auto text = base::ReadFile(base::JoinPath(projectDir, "script.json"));
  if (!text.ok()) return std::nullopt;
  auto script = base::DecodeRecord<api::ScriptResponse>(*text);
  if (!script.ok() || script->segments.empty()) return std::nullopt;
  return std::move(script).value();
}

}  // namespace korvel::dubbing
