// dubbing/project_script.h: the project's own script ("script.json"), which a
// dub is translated from and whose highlight boxes its render zooms to.
#pragma once

#include <optional>
#include <string>

#include "api/records.h"

namespace korvel::dubbing {

// The script when it reads, parses and has at least one step.
std::optional<api::ScriptResponse> usableScript(const std::string& projectDir);

}  // namespace korvel::dubbing
