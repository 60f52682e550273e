/*
 * Converts the Autopilot's run request, recipe, recipe steps and run result to and from JSON
 * objects. Each toJson writes the fields one by one under fixed keys, and the matching fromJson
 * reads the same keys through an ObjectReader, whose error is handed back with the record. A key
 * is spelled out in both directions, so renaming or adding one means changing both functions, and
 * recipes saved earlier still carry the old name.
 */
#include "autopilot/records.h"

namespace korvel::autopilot {

using base::Json;
using base::ObjectReader;
using base::put;
using base::putNullableList;
using base::putOmitEmpty;
using base::Result;

Json RunRequest::toJson() const {
  Json j = Json::object();
  put(j, "url", url);
  put(j, "goal", goal);
  put(j, "language", language);
  put(j, "tone", tone);
  put(j, "max_steps", max_steps);
  put(j, "confirm_destructive", confirm_destructive);
  put(j, "save_recipe", save_recipe);
  return j;
}

// Copies the values as they are read and adds no range check of its own, so a limit on max_steps
// has to be applied by whoever uses the request.
Result<RunRequest> RunRequest::fromJson(const Json& j) {
  RunRequest v;
  ObjectReader r(j);
  r.read("url", v.url);
  r.read("goal", v.goal);
  r.read("language", v.language);
  r.read("tone", v.tone);
  r.read("max_steps", v.max_steps);
  r.read("confirm_destructive", v.confirm_destructive);
  r.read("save_recipe", v.save_recipe);
  // The single reads are not checked on their own; the reader's error is asked for once, after the
  // last of them, and must stay behind any read added later.
  return Result<RunRequest>(std::move(v), r.error());
}

Json RecipeStep::toJson() const {
  Json j = Json::object();
  put(j, "step", step);
  put(j, "action", action);
  put(j, "target", target);
  // Written with putOmitEmpty, like "highlight_box" below, so consumers of a step have to allow
  // for either key being absent.
  putOmitEmpty(j, "value", value);
  put(j, "narration", narration);
  put(j, "caption", caption);
  putOmitEmpty(j, "highlight_box", highlight_box);
  return j;
}

Result<RecipeStep> RecipeStep::fromJson(const Json& j) {
  RecipeStep v;
  ObjectReader r(j);
  r.read("step", v.step);
  r.read("action", v.action);
  r.read("target", v.target);
  r.read("value", v.value);
  r.read("narration", v.narration);
  r.read("caption", v.caption);
  r.read("highlight_box", v.highlight_box);
  return Result<RecipeStep>(std::move(v), r.error());
}

Json Recipe::toJson() const {
  Json j = Json::object();
  put(j, "goal", goal);
  put(j, "language", language);
  put(j, "tone", tone);
  // The list goes through its own helper because it may be null as well as empty; switching to put
  // could change what is written for a recipe without steps.
  putNullableList(j, "steps", steps);
  put(j, "url", url);
  return j;
}

Result<Recipe> Recipe::fromJson(const Json& j) {
  Recipe v;
  ObjectReader r(j);
  r.read("goal", v.goal);
  r.read("language", v.language);
  r.read("tone", v.tone);
  r.read("steps", v.steps);
  r.read("url", v.url);
  return Result<Recipe>(std::move(v), r.error());
}

Json RunResult::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "raw_video_path", raw_video_path);
  put(j, "proxy_video_path", proxy_video_path);
  put(j, "raw_size_mb", raw_size_mb);
  put(j, "proxy_size_mb", proxy_size_mb);
  put(j, "duration_sec", duration_sec);
  put(j, "steps_executed", steps_executed);
  put(j, "stopped_reason", stopped_reason);
  put(j, "script", script);
  // Left out when there is no recipe path, unlike the other paths, whose keys are written through
  // put.
  putOmitEmpty(j, "recipe_path", recipe_path);
  return j;
}

// Reads "recipe_path" with the same call as the keys written through put, although toJson may have
// left it out.
Result<RunResult> RunResult::fromJson(const Json& j) {
  RunResult v;
  ObjectReader r(j);
  r.read("project_dir", v.project_dir);
  r.read("raw_video_path", v.raw_video_path);
  r.read("proxy_video_path", v.proxy_video_path);
  r.read("raw_size_mb", v.raw_size_mb);
  r.read("proxy_size_mb", v.proxy_size_mb);
  r.read("duration_sec", v.duration_sec);
  r.read("steps_executed", v.steps_executed);
  r.read("stopped_reason", v.stopped_reason);
  r.read("script", v.script);
  r.read("recipe_path", v.recipe_path);
  return Result<RunResult>(std::move(v), r.error());
}

}  // namespace korvel::autopilot
