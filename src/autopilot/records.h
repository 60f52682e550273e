// autopilot/records.h: what the page asks of an Autopilot run, what it gets
// back, and the replayable recipe of the executed steps ("recipe.json").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/highlight_box.h"
#include "api/records.h"
#include "base/json.h"
#include "base/result.h"

namespace korvel::autopilot {

struct RunRequest {
  std::string url;
  std::string goal;
  std::string language;  // empty: "es"
  std::string tone;      // empty: "didactico"
  int max_steps = 0;     // 1 to 30; anything else: 15
  bool confirm_destructive = false;
  bool save_recipe = false;

  base::Json toJson() const;
  static base::Result<RunRequest> fromJson(const base::Json& j);
};

// One executed step, for replay.
struct RecipeStep {
  int step = 0;
  std::string action;
  std::string target;
  std::string value;  // omit
  std::string narration;
  std::string caption;
  std::optional<api::HighlightBox> highlight_box;  // omit

  base::Json toJson() const;
  static base::Result<RecipeStep> fromJson(const base::Json& j);
  bool operator==(const RecipeStep&) const = default;
};

// The content of "recipe.json"; language and tone after the defaults, goal
// and url as requested.
struct Recipe {
  std::string goal;
  std::string language;
  std::string tone;
  std::vector<RecipeStep> steps;  // null when empty
  std::string url;

  base::Json toJson() const;
  static base::Result<Recipe> fromJson(const base::Json& j);
};

struct RunResult {
  std::string project_dir;
  std::string raw_video_path;
  std::string proxy_video_path;
  double raw_size_mb = 0;
  double proxy_size_mb = 0;
  double duration_sec = 0;
  int steps_executed = 0;
  std::string stopped_reason;
  api::ScriptResponse script;
  std::string recipe_path;  // omit

  base::Json toJson() const;
  static base::Result<RunResult> fromJson(const base::Json& j);
};

}  // namespace korvel::autopilot
