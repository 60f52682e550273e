#include "dubbing/project_script.h"

#include "project/script_file.h"

namespace korvel::dubbing {

std::optional<api::ScriptResponse> usableScript(const std::string& projectDir) {
  auto script = project::ReadScript(projectDir);
  if (!script.ok() || script->segments.empty()) return std::nullopt;
  return std::move(script).value();
}

}  // namespace korvel::dubbing
