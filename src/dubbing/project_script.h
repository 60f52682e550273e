// dubbing/project_script.h: the project's own script ("script.json"), which a
// dub is translated from and whose highlight boxes its render zooms to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dubbing/dub_records.h"

#include "project/script.h"

namespace korvel::dubbing {

// The script when it reads, parses and has at least one step.
std::optional<project::Script> UsableScript(const std::string& projectDir);

// The dub's steps as the edited script has them: in the script's order, with
// its ranges, a step the script no longer has left out, and a step the dub
// does not know yet (a split's second part) without a voice or text.
std::vector<DubSegment> StepsFollowingScript(const std::vector<DubSegment>& dub, const project::Script& script);

// The script's steps by id.
std::map<int, project::ScriptStep> StepsById(const std::optional<project::Script>& script);

}  // namespace korvel::dubbing
