/*
 * Reads the project's script and matches a dub's steps to it by step id. An unusable script
 * becomes an empty optional, which StepsById accepts and answers with an empty map.
 */
#include "dubbing/project_script.h"

#include <algorithm>

#include "project/script_file.h"

namespace korvel::dubbing {

std::optional<project::Script> UsableScript(const std::string& projectDir) {
  auto script = project::ReadScript(projectDir);
  if (!script.ok() || script->segments.empty()) return std::nullopt;
  return std::move(script).value();
}

std::vector<DubSegment> StepsFollowingScript(const std::vector<DubSegment>& dub, const project::Script& script) {
  std::vector<DubSegment> out;
  for (const auto& step : script.segments) {
    auto known = std::find_if(dub.begin(), dub.end(), [&](const DubSegment& d) { return d.id == step.id; });
    DubSegment seg;
    if (known != dub.end()) {
      seg = *known;
    } else {
      seg.id = step.id;
      seg.original_narration = step.narration;
      seg.original_caption = step.caption;
    }
    // Times come from the script for known steps too, so a step whose range was edited keeps its
    // voice and text.
    seg.start_sec = step.start_sec;
    seg.end_sec = step.end_sec;
    out.push_back(std::move(seg));
  }
  return out;
}

std::map<int, project::ScriptStep> StepsById(const std::optional<project::Script>& script) {
  std::map<int, project::ScriptStep> steps;
  if (!script) return steps;
  // emplace keeps the first step when an id occurs twice.
  for (const auto& s : script->segments) steps.emplace(s.id, s);
  return steps;
}

}  // namespace korvel::dubbing
