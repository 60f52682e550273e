// autopilot/records.h: what the page asks of an Autopilot run, what it gets
// back, and the replayable recipe of the executed steps ("recipe.json").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/highlight_box.h"
#include "base/json_fields.h"
#include "base/result.h"
#include "base/text.h"
#include "project/script.h"

namespace korvel::autopilot {

struct RunRequest {
  std::string url;
  std::string goal;
  std::string language;  // empty: "es"
  std::string tone;  // empty: "didactico"
  int max_steps = 0;  // 1 to 30; anything else: 15
  bool confirm_destructive = false;
  bool save_recipe = false;

  KORVEL_JSON_RECORD(RunRequest);
  void normalize() { base::TrimEach(url, goal, language, tone); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("url", s.url);
    v("goal", s.goal);
    v("language", s.language);
    v("tone", s.tone);
    v("max_steps", s.max_steps);
    v("confirm_destructive", s.confirm_destructive);
    v("save_recipe", s.save_recipe);
  }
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

  KORVEL_JSON_RECORD(RecipeStep);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("step", s.step);
    v("action", s.action);
    v("target", s.target);
    v.omitEmpty("value", s.value);
    v("narration", s.narration);
    v("caption", s.caption);
    v.omitEmpty("highlight_box", s.highlight_box);
  }
};

// The content of "recipe.json"; language and tone after the defaults, goal
// and url as requested.
struct Recipe {
  std::string goal;
  std::string language;
  std::string tone;
  std::vector<RecipeStep> steps;  // null when empty
  std::string url;

  KORVEL_JSON_RECORD(Recipe);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("goal", s.goal);
    v("language", s.language);
    v("tone", s.tone);
    v.nullWhenEmpty("steps", s.steps);
    v("url", s.url);
  }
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
  project::Script script;
  std::string recipe_path;  // omit

  KORVEL_JSON_RECORD(RunResult);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("raw_video_path", s.raw_video_path);
    v("proxy_video_path", s.proxy_video_path);
    v("raw_size_mb", s.raw_size_mb);
    v("proxy_size_mb", s.proxy_size_mb);
    v("duration_sec", s.duration_sec);
    v("steps_executed", s.steps_executed);
    v("stopped_reason", s.stopped_reason);
    v("script", s.script);
    v.omitEmpty("recipe_path", s.recipe_path);
  }
};

}  // namespace korvel::autopilot
