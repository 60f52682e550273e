/*
 * Stores one record of effect settings for each video in a JSON file of the project folder, and
 * hands the settings back to later renders. Saving and loading both go through loadFile, which
 * turns a missing, unreadable or damaged file into an empty list, so the load functions then give
 * default settings. The order of the list carries meaning: a save puts its record last, and
 * LatestRenderSettings reads from that end. Loaded paths are still unchecked; ContainedSettings,
 * given a check such as the one from ProjectFilesOnly, resolves them or drops the effects that
 * depend on them.
 */
#include "render/render_settings.h"

#include <fmt/format.h>

#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "project/files.h"
#include "render/texts.h"

namespace korvel::render {

// Copied field by field, so a setting added to RenderSettings must be copied here as well as
// listed in its fields(), or saved records will lack it.
RenderSettings RenderSettingsOf(const AssembleRequest& req) {
  RenderSettings s;
  s.video_title = req.video_title;
  s.burn_subtitles = req.burn_subtitles;
  s.highlight_areas = req.highlight_areas;
  s.auto_zoom = req.auto_zoom;
  s.webcam = req.webcam;
  s.brand_kit = req.brand_kit;
  s.clean_sound = req.clean_sound;
  s.input_overlay = req.input_overlay;
  return s;
}

namespace {

// The file as found. A record without "renders" is the file of one record
// that came before each video had its own: the tutorial's.
RenderSettingsFile loadFile(const std::string& projectDir) {
  const std::string path = base::JoinPath(projectDir, project::kRenderSettingsFile);
  // A project without the file is an ordinary case, so it gives no diagnostics line.
  if (!base::PathExists(path)) return {};
  auto text = base::ReadFile(path);
  if (!text.ok()) {
    base::LogLine("render_settings.json unreadable, rendering without its effects: " + text.error().text());
    return {};
  }
  auto parsed = base::ParseJson(*text);
  // The "renders" key decides the shape before either decode: an object without it becomes a
  // single record under kFinalVideoFile, while text that does not parse as an object goes on to
  // the decode below.
  if (parsed.ok() && parsed->is_object() && !parsed->contains("renders")) {
    auto one = base::DecodeRecord<RenderSettings>(*text);
    if (one.ok()) return {{{project::kFinalVideoFile, std::move(one).value()}}};
    base::LogLine("render_settings.json damaged, rendering without its effects: " + one.error().text());
    return {};
  }
  auto decoded = base::DecodeRecord<RenderSettingsFile>(*text);
  if (!decoded.ok()) {
    base::LogLine("render_settings.json damaged, rendering without its effects: " + decoded.error().text());
    return {};
  }
  return std::move(decoded).value();
}

}  // namespace

base::Error SaveRenderSettings(const std::string& projectDir, const std::string& output,
                               const RenderSettings& settings) {
  RenderSettingsFile file = loadFile(projectDir);
  // Erasing and appending, not updating in place, keeps the list in render order: after A, B and A
  // again it holds B, A.
  std::erase_if(file.renders, [&](const VideoRenderSettings& r) { return r.output == output; });
  file.renders.push_back({output, settings});
  return base::WriteJsonFile(base::JoinPath(projectDir, project::kRenderSettingsFile), file.toJson(), 0644);
}

RenderSettings LoadRenderSettings(const std::string& projectDir, const std::string& output) {
  const RenderSettingsFile file = loadFile(projectDir);
  for (const VideoRenderSettings& r : file.renders) {
    if (r.output == output) return r.settings;
  }
  return {};
}

RenderSettings LatestRenderSettings(const std::string& projectDir) {
  const RenderSettingsFile file = loadFile(projectDir);
  // The empty case is tested first because back() on an empty vector is undefined.
  return file.renders.empty() ? RenderSettings{} : file.renders.back().settings;
}

RenderFileCheck ProjectFilesOnly(const std::string& projectDir) {
  // The folder is resolved once and held by value, so the check can outlive `projectDir`. The
  // unnamed flag means brand files get no exception here.
  return [folder = base::ResolvePath(projectDir)](const std::string& path, bool) -> base::Result<std::string> {
    const std::string resolved = base::ResolvePath(path);
    if (!base::IsInsideFolder(resolved, folder)) return base::Error(kErrOutsideProject);
    return resolved;
  };
}

namespace {

// Keeps `path` when the check lets it be read (resolved); false after a
// diagnostics line when it is refused. A blank path stays as it is.
bool keepFile(std::string& path, bool brandFile, const char* what, const RenderFileCheck& check) {
  if (path.empty()) return true;
  auto allowed = check(path, brandFile);
  if (allowed.ok()) {
    // The resolved path replaces the given one, so later steps open the very path that was
    // checked.
    path = std::move(allowed).value();
    return true;
  }
  base::LogLine(fmt::format("render_settings.json: {} left out ({}): {}", what, path, allowed.error().text()));
  return false;
}

}  // namespace

RenderSettings ContainedSettings(RenderSettings s, const RenderFileCheck& check) {
  // Even when nothing is dropped, the condition has an effect: keepFile rewrites an accepted path
  // in place.
  if (s.auto_zoom && !keepFile(s.auto_zoom->events_path, false, "zoom", check)) s.auto_zoom.reset();
  if (s.webcam && !keepFile(s.webcam->video_path, false, "webcam", check)) s.webcam.reset();
  if (s.brand_kit) {
    BrandKitOptions& kit = *s.brand_kit;
    // Only the refused path is cleared, so the rest of the kit, with its other files, stays in
    // use.
    if (!keepFile(kit.logo_path, true, "logo", check)) kit.logo_path.clear();
    if (!keepFile(kit.intro_video_path, true, "intro clip", check)) kit.intro_video_path.clear();
    if (!keepFile(kit.outro_video_path, true, "outro clip", check)) kit.outro_video_path.clear();
  }
  return s;
}

}  // namespace korvel::render
