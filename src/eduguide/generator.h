// eduguide/generator.h: the guide operations of a project. Generate builds the
// guide (by the cloud when asked and connected, else by the local rules),
// takes one screenshot per step and stores "guide/edu_guide.json"; Save and
// Load keep it; RecaptureFrame retakes one screenshot; Export writes the HTML
// guide, the quiz page, the quiz JSON and the PDF. The application holds one
// Generator for the process; calls share no state.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api/client.h"
#include "api/records.h"
#include "base/context.h"
#include "base/progress.h"
#include "base/result.h"
#include "eduguide/guide.h"
#include "project/script.h"

namespace korvel::eduguide {

// Progress of a long operation: a title, a detail and a whole percentage.
using ProgressFunc = base::ProgressFunc;
// Finds the browser that prints the PDF (findHeadlessBrowser by default).
using BrowserLocator = std::function<base::Result<std::string>()>;

class Generator {
 public:
  // `client` may be null: the guide is then always built locally.
  explicit Generator(std::shared_ptr<api::Client> client);

  base::Result<EduGuide> Generate(const base::Context& ctx, const GenerateRequest& req,
                                  const ProgressFunc& progress = nullptr) const;
  base::Error Save(const std::string& projectDir, const EduGuide& guide) const;
  base::Result<EduGuide> Load(const std::string& projectDir) const;
  // Retakes the screenshot of step `number` at `seconds`; answers its path.
  base::Result<std::string> RecaptureFrame(const base::Context& ctx, const std::string& projectDir, int number,
                                           double seconds) const;
  base::Result<ExportResult> Export(const base::Context& ctx, const ExportRequest& req,
                                    const ProgressFunc& progress = nullptr) const;

  // Replaces the browser search of the PDF step (tests point it elsewhere).
  void setBrowserLocator(BrowserLocator locate) { locateBrowser_ = std::move(locate); }

 private:
  std::shared_ptr<api::Client> client_;
  BrowserLocator locateBrowser_;
};

// <project>/guide/edu_guide.json
std::string guideJSONPath(const std::string& projectDir);
// The project's script, or when it has none a plain one made from the
// recording's length (3, 5 or 8 evenly spread steps).
base::Result<project::Script> loadScriptOrBuildFromVideo(const base::Context& ctx, const std::string& projectDir,
                                                         const std::string& language);
// The script made from a recording of `durationSec` (0 or less counts as 30 s).
project::Script BuildScriptFromDuration(double durationSec, const std::string& language);
// The cloud's answer turned into a guide, timed by the script's segments.
EduGuide mergeAIResponse(const std::string& language, const std::string& audience, const project::Script& script,
                         const api::EduGuideResponse& answer, const GenerateRequest& request);
// The question count asked for, kept within 3 to 15 (5 below 3).
int ClampQuestionCount(int count);

}  // namespace korvel::eduguide
