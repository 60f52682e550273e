// app/batch_command.h: the batch command line, for scripts and CI:
// `korvel-studio render|dub|guide PROJECT [options]` runs the job the screen
// runs for that project, without a window and without asking a running
// studio: progress goes to standard error, the outcome is the exit status.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "dubbing/dub_records.h"
#include "dubbing/job_records.h"
#include "project/script.h"
#include "render/assemble_request.h"
#include "render/render_settings.h"

namespace korvel::app {

struct BatchCommand {
  enum class Kind { Render, Dub, Guide };
  Kind kind = Kind::Render;
  std::string project;  // a folder path, or a folder name in the projects folder
  // render
  std::string output;  // a file name in the project folder; "" is the screen's "tutorial_final.mp4"
  std::string title;  // the intro card's title; "" keeps the project's
  bool subtitles = false, highlight = false, zoom = false;  // turned on beside the project's own settings
  // dub
  std::string language;
  std::string sync_mode;  // "freeze", "fit_speed" or "" (the dub's own)
  // guide
  bool quiz_in_pdf = false, answers_in_pdf = false;
};

// Whether `word` (the first argument) names a batch job.
bool IsBatchCommand(const std::string& word);

// `args` from the job's name on. The error is a Spanish line.
base::Result<BatchCommand> ParseBatchCommand(const std::vector<std::string>& args);

// The render request the screen would send for a project whose script is
// `script` and whose last render used `settings`, with the command's own
// choices on top: its folder's recording, every step of the script with its
// voice clip, the intro title, captions, highlight boxes, click zoom, webcam
// bubble and brand kit of the last render.
render::AssembleRequest BatchRenderRequest(const std::string& projectDir, const project::Script& script,
                                           const render::RenderSettings& settings, const BatchCommand& cmd);

// The dub render the screen would ask for `dub`: its language and its saved
// choices (timing, original sound, burned captions), the command's on top.
dubbing::RenderRequest BatchDubRequest(const std::string& projectDir, const dubbing::DubProject& dub,
                                       const BatchCommand& cmd);

// The folder `project` names: a path (anything with a '/'), else a folder
// of `projectsDir`.
std::string BatchProjectDir(const std::string& project, const std::string& projectsDir);

// "[ 42%] Renderizando: paso 3 de 5", the line a progress report prints.
std::string BatchProgressLine(const std::string& title, const std::string& detail, int percent);

// Runs the command's job with the studio's real services and answers the
// process's exit status: 0 when the job ended well, 1 when it failed.
int RunBatchCommand(const BatchCommand& cmd);

}  // namespace korvel::app
