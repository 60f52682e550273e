// dubbing/service.h: the dubbing service. It keeps one dubbed version of a
// project per target language ("dubs/<code>/dub_script.json") and runs the
// three jobs that make one: translating the script (cloud first, then the
// public translation services, then a new analysis, then a manual draft),
// voicing the translated steps through the cloud, and rendering the dubbed
// video with its SRT and WebVTT subtitles. Jobs take a Context first and an
// optional progress callback; the service itself keeps no state between calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "dubbing/dub_records.h"
#include "dubbing/job_records.h"
#include "render/assembler.h"
#include "render/render_settings.h"

namespace korvel::api {
class Client;
}

namespace korvel::dubbing {

// (title, detail, whole percent 0..100); may be empty.
using ProgressFunc = render::ProgressFunc;

// The public translation services, by their base addresses (no trailing "/").
inline constexpr const char* kGoogleTranslateBase = "https://translate.googleapis.com";
inline constexpr const char* kMyMemoryBase = "https://api.mymemory.translated.net";

struct PublicTranslators {
  std::string google_base = kGoogleTranslateBase;
  std::string mymemory_base = kMyMemoryBase;
};

class Service {
 public:
  // Either may be null: without a client the cloud ways are skipped, without
  // an assembler a fresh one locates FFmpeg.
  Service(std::shared_ptr<api::Client> client, std::shared_ptr<render::Assembler> renderer,
          PublicTranslators translators = {});

  // The project's dubs in code order; a dub that does not load is left out.
  base::Result<std::vector<DubSummary>> ListDubs(const std::string& projectDir) const;
  // The dub of one language, with its clips and outputs re-attached from disk.
  base::Result<DubProject> LoadDub(const std::string& projectDir, const std::string& code) const;
  // Writes a copy with the defaults and the time stamp; `project` is not changed.
  base::Error SaveDub(const DubProject& project) const;
  // Removes the language folder with everything in it; a missing one is fine.
  base::Error DeleteDub(const std::string& projectDir, const std::string& code) const;

  // Creates (or replaces) the dub of the request's target language.
  base::Result<DubProject> Translate(const base::Context& ctx, const TranslateRequest& req,
                                     const ProgressFunc& progress = nullptr) const;
  // Voices the selected steps; the dub is answered (and saved) also on failure.
  base::Result<DubProject> GenerateVoices(const base::Context& ctx, const GenerateVoicesRequest& req,
                                          const ProgressFunc& progress = nullptr) const;
  // Renders "tutorial_dub_<code>.mp4" with "subtitles_<code>.srt" and ".vtt",
  // with the look "tutorial_final.mp4" was last rendered with. The files that
  // its settings and the dub's own file name (voices) are read only when
  // `allowedFiles` lets them (when empty: files of the project folder); a
  // refused one is left out of the dub.
  base::Result<RenderResult> RenderDub(const base::Context& ctx, const RenderRequest& req,
                                       const ProgressFunc& progress = nullptr,
                                       const render::RenderFileCheck& allowedFiles = nullptr) const;

  const PublicTranslators& translators() const { return translators_; }

 private:
  bool cloudConfigured() const;

  std::shared_ptr<api::Client> client_;
  std::shared_ptr<render::Assembler> renderer_;
  PublicTranslators translators_;
};

}  // namespace korvel::dubbing
