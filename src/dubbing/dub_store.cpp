// The dub store: "dub_script.json" in each language folder, read and written
// directly on every call (nothing is cached).
#include <fmt/printf.h>

#include "api/client.h"
#include "base/files.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "dubbing/languages.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "media/wav.h"
#include "project/dub_folders.h"
#include "project/files.h"

namespace korvel::dubbing {

using base::Error;
using base::Result;

namespace {

// Lengths are kept in hundredths, so a fresh measurement has the same precision as a stored one:
// 3.4567 s becomes 3.46.
double measuredClip(const std::string& path) { return base::RoundHundredths(media::MeasureWavDuration(path)); }

// Clips are found again by their conventional names when the stored path is
// missing or gone (a moved project, a dub edited by hand).
void reattachClip(DubSegment& seg, const std::string& audioDir) {
  if (!seg.audio_path.empty()) {
    if (base::PathExists(seg.audio_path)) {
      // A positive stored length is kept, so the clip is measured only when the record has none.
      if (seg.audio_dur_sec <= 0) seg.audio_dur_sec = measuredClip(seg.audio_path);
      return;
    }
    // Path and length are dropped together. If no clip is found below either, the step then counts
    // as unvoiced instead of keeping the length of a missing file.
    seg.audio_path.clear();
    seg.audio_dur_sec = 0;
  }
  // The name is built from the step's id, not its position. When both formats exist the wav is
  // taken, being tried first.
  for (const char* ext : {"wav", "mp3"}) {
    std::string candidate = base::JoinPath(audioDir, fmt::sprintf(project::kClipFileFormat, seg.id, ext));
    if (base::PathExists(candidate)) {
      seg.audio_path = candidate;
      seg.audio_dur_sec = measuredClip(candidate);
      return;
    }
  }
}

// Fills only empty fields. The label is looked up by target_language, so callers set the
// normalised code before calling this.
void applyDefaults(DubProject& dub) {
  if (dub.target_label.empty()) dub.target_label = FindLanguage(dub.target_language).name;
  if (dub.sync_mode.empty()) dub.sync_mode = kSyncFitSpeed;
}

}  // namespace

Service::Service(std::shared_ptr<api::Client> client, std::shared_ptr<render::Assembler> renderer,
                 PublicTranslators translators)
    : client_(std::move(client)), renderer_(std::move(renderer)), translators_(std::move(translators)) {}

// The client may be null, which counts as not configured.
bool Service::cloudConfigured() const { return client_ && client_->IsConfigured(); }

// A blank project folder gives an empty list rather than an error. A dub that fails to load is
// skipped, so one damaged record does not hide the others.
Result<std::vector<DubSummary>> Service::ListDubs(const std::string& projectDir) const {
  std::vector<DubSummary> out;
  if (base::TrimSpace(projectDir).empty()) return out;
  for (const auto& code : project::ListDubLanguages(projectDir)) {
    auto dub = LoadDub(projectDir, code);
    if (!dub.ok()) continue;
    const LanguageOption lang = FindLanguage(code);
    DubSummary s;
    s.language = code;
    s.label = lang.name;
    s.flag = lang.flag;
    s.title = dub->title;
    s.segments_count = static_cast<int>(dub->segments.size());
    for (const auto& seg : dub->segments) {
      // LoadDub has already cleared the paths of clips that are gone, so this counts clips found
      // on disk.
      if (!seg.audio_path.empty()) ++s.voiced_count;
    }
    // The stored path can outlive its video, since LoadDub replaces it only when the conventional
    // file exists. That is why the file is checked again here.
    s.has_video = !dub->output_video_path.empty() && base::PathExists(dub->output_video_path);
    s.output_video_path = dub->output_video_path;
    s.subtitles_srt_path = dub->subtitles_srt_path;
    s.subtitles_vtt_path = dub->subtitles_vtt_path;
    s.updated_at = dub->updated_at;
    out.push_back(std::move(s));
  }
  return out;
}

// Reads the record and then corrects it against the disk, in memory only: the file is not
// rewritten. Each failure returns an empty dub with its error.
Result<DubProject> Service::LoadDub(const std::string& projectDir, const std::string& code) const {
  const std::string c = project::sanitizeLangCode(code);
  auto json = base::ReadJsonFile(project::dubScriptPath(projectDir, c));
  if (!json.ok()) return Result<DubProject>(DubProject{}, json.error());
  if (!json->is_object()) return Result<DubProject>(DubProject{}, Error("json: se esperaba un objeto"));
  auto decoded = DubProject::fromJson(*json);
  if (!decoded.ok()) return Result<DubProject>(DubProject{}, decoded.error());
  DubProject dub = std::move(decoded).value();
  // The folder and code asked for override the stored ones, so a moved project does not point back
  // to its old place. This comes before applyDefaults, which needs the code.
  dub.project_dir = projectDir;
  dub.target_language = c;
  applyDefaults(dub);
  const std::string audioDir = project::dubAudioDir(projectDir, c);
  for (auto& seg : dub.segments) reattachClip(seg, audioDir);
  // Each pair points at a field of dub, so the loop below writes straight into it. Where the
  // conventional file is missing, the stored path stays.
  const std::pair<std::string*, std::string> outputs[] = {
      {&dub.output_video_path, project::DubVideoPath(projectDir, c)},
      {&dub.subtitles_srt_path, project::DubSRTPath(projectDir, c)},
      {&dub.subtitles_vtt_path, project::DubVTTPath(projectDir, c)}};
  for (const auto& [field, path] : outputs) {
    if (base::PathExists(path)) *field = path;
  }
  return dub;
}

Error Service::SaveDub(const DubProject& project) const {
  if (project.project_dir.empty()) return Error(kProjectDirRequired);
  // Changes go to a copy: the caller's object does not receive the normalised code, the defaults
  // or the new date.
  DubProject dub = project;
  dub.target_language = project::sanitizeLangCode(dub.target_language);
  applyDefaults(dub);
  dub.updated_at = base::FormatLocalDateTime(base::WallClock::now());
  // The language folder must exist before the record is written, and a first save has to create
  // it.
  RETURN_IF_ERROR(base::MkdirAll(project::dubLangDir(dub.project_dir, dub.target_language), 0755));
  return base::WriteJsonFile(project::dubScriptPath(dub.project_dir, dub.target_language), dub.toJson(), 0644);
}

// Removes the whole language folder, rendered outputs included, not just the record. The blank
// check keeps this recursive delete from running on a path without a project folder.
Error Service::DeleteDub(const std::string& projectDir, const std::string& code) const {
  if (base::TrimSpace(projectDir).empty()) return Error(kProjectDirRequired);
  return base::RemoveAll(project::dubLangDir(projectDir, code));
}

}  // namespace korvel::dubbing
