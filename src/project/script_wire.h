// project/script_wire.h: the edge between the cloud's script records and the
// project's own. The analysis answer becomes a project script; a project
// script sent back to the cloud (for a guide or a translation) keeps only the
// keys the cloud knows, so the edits never travel.
#pragma once

#include <vector>

#include "api/records.h"
#include "project/script.h"

namespace korvel::project {

Script ScriptFromWire(const api::ScriptResponse& answer);
ScriptStep StepFromWire(const api::ScriptSegment& segment);
api::ScriptSegment StepToWire(const ScriptStep& step);
std::vector<api::ScriptSegment> StepsToWire(const std::vector<ScriptStep>& steps);

}  // namespace korvel::project
