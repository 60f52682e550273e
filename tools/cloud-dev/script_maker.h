// script_maker.h: the development cloud's analysis. A step per cluster of
// clicks in the uploaded click log (a highlight box around the cluster's first
// click), or evenly spaced steps when there are no clicks; narration and
// captions in Spanish, or English for "en". Deterministic: same upload, same script.
#pragma once

#include <string>
#include <vector>

#include "api/records.h"

namespace korvel::clouddev {

struct Click {
  double t = 0;
  int x = 0;
  int y = 0;
};

struct AnalysisInput {
  std::vector<Click> clicks;  // in any order
  int screen_width = 0;  // 0: no size known, no highlight boxes
  int screen_height = 0;
  double duration_sec = 0;  // 0 or less: taken from the clicks, else 30 s
  std::string language;
  std::string tone;
  std::string context_hint;
};

// Reads the clicks and the screen size of an uploaded "events.json"; a file
// that does not parse gives no clicks.
AnalysisInput ReadClickLog(const std::string& text);

api::ScriptResponse MakeScript(const AnalysisInput& in);

}  // namespace korvel::clouddev
