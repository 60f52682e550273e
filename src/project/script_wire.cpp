/*
 * Copies script records field by field between the cloud's types and the project's, keeping the
 * order of the steps and checking no values.
 */
#include "project/script_wire.h"

namespace korvel::project {

ScriptStep StepFromWire(const api::ScriptSegment& s) {
  // Cuts and redactions are left at their empty defaults, so a converted step starts unedited.
  ScriptStep out;
  out.id = s.id;
  out.start_sec = s.start_sec;
  out.end_sec = s.end_sec;
  out.narration = s.narration;
  out.caption = s.caption;
  out.highlight_box = s.highlight_box;
  out.audio_path = s.audio_path;
  out.audio_dur_sec = s.audio_dur_sec;
  return out;
}

api::ScriptSegment StepToWire(const ScriptStep& s) {
  // The times go out as the uncut range: a step 10..20 with a cut 12..14 is still sent as 10..20.
  api::ScriptSegment out;
  out.id = s.id;
  out.start_sec = s.start_sec;
  out.end_sec = s.end_sec;
  out.narration = s.narration;
  out.caption = s.caption;
  out.highlight_box = s.highlight_box;
  out.audio_path = s.audio_path;
  out.audio_dur_sec = s.audio_dur_sec;
  return out;
}

std::vector<api::ScriptSegment> StepsToWire(const std::vector<ScriptStep>& steps) {
  std::vector<api::ScriptSegment> out;
  out.reserve(steps.size());
  for (const auto& s : steps) out.push_back(StepToWire(s));
  return out;
}

Script ScriptFromWire(const api::ScriptResponse& answer) {
  Script out;
  out.title = answer.title;
  out.description = answer.description;
  out.tags = answer.tags;
  for (const auto& s : answer.segments) out.segments.push_back(StepFromWire(s));
  out.tokens_used = answer.tokens_used;
  return out;
}

}  // namespace korvel::project
