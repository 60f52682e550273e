#include "app/render_inputs.h"

#include "base/files.h"
#include "base/text.h"

namespace korvel::app {

base::Result<std::string> RenderInputs::file(const std::string& path, bool brandFile) const {
  if (brandFile && !path.empty()) {  // a blank path was emptied when the request was read
    // The brand files are the user's own choice: picked in a dialog, or kept
    // in the saved brand kit (which only takes such files).
    const auto saved = cfg_.Load();
    if (saved.ok() && saved->brand_kit) {
      const config::BrandKit& kit = *saved->brand_kit;
      const std::string resolved = base::ResolvePath(path);
      for (const std::string* own : {&kit.logo_path, &kit.intro_video_path, &kit.outro_video_path}) {
        if (!base::TrimSpace(*own).empty() && resolved == base::ResolvePath(*own)) return resolved;
      }
    }
  }
  return paths_.inputFile(path);
}

base::Result<render::AssembleRequest> RenderInputs::request(const render::AssembleRequest& req) const {
  render::AssembleRequest inside = req;
  TRY(inside.project_dir, paths_.projectFolder(req.project_dir));
  TRY(inside.output_file_name, CheckOutputFileName(req.output_file_name));
  TRY(inside.raw_video_path, paths_.inputFile(req.raw_video_path));
  for (auto& seg : inside.segments) {
    TRY(seg.audio_path, paths_.inputFile(seg.audio_path));
  }
  if (inside.auto_zoom) {
    TRY(inside.auto_zoom->events_path, file(req.auto_zoom->events_path, false));
  }
  if (inside.webcam) {
    TRY(inside.webcam->video_path, file(req.webcam->video_path, false));
  }
  if (inside.brand_kit) {
    TRY(inside.brand_kit->logo_path, file(req.brand_kit->logo_path, true));
    TRY(inside.brand_kit->intro_video_path, file(req.brand_kit->intro_video_path, true));
    TRY(inside.brand_kit->outro_video_path, file(req.brand_kit->outro_video_path, true));
  }
  return inside;
}

}  // namespace korvel::app
