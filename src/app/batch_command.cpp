/*
 * Runs one saved project's render, dub render or guide export from the command line, with no
 * window. The words are first parsed into a BatchCommand; RunBatchCommand then finds the project
 * folder, wires the studio's parts, and hands them to runJob. That loads what the project has
 * saved, builds the request from it and the options, and calls the same feature services the page
 * uses. Finished paths go to standard output, while progress, warnings and errors go to standard
 * error, so a script can read the output as a plain list of files. The exit status is 0 on success
 * and 1 on failure.
 */
#include "app/batch_command.h"

#include <csignal>
#include <cstdio>

#include <fmt/format.h>

#include "app/app.h"
#include "app/texts.h"
#include "base/files.h"
#include "base/text.h"
#include "config/folders.h"
#include "media/ffmpeg.h"
#include "project/files.h"
#include "project/script_file.h"

namespace korvel::app {

namespace {

// The click zoom the screen offers when its box is ticked with the fields untouched.
constexpr double kScreenZoomFactor = 1.4;
constexpr double kScreenZoomSmoothSec = 0.5;

// The batch job's shell: no window, progress reports on standard error.
class StderrShell : public platform::Shell {
 public:
  base::Error Run(const platform::AppOptions&) override { return {}; }
  void EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) override {
    // Only progress events have a reader here; the rest are dropped. The object check comes first
    // because the lookups below are by key.
    if (name != kEventProgress || !payload.is_object()) return;
    std::string line =
        BatchProgressLine(payload.value("title", ""), payload.value("detail", ""), payload.value("percent", 0));
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  base::Result<std::string> OpenFileDialog(const base::Context&, const std::string&,
                                           const platform::FileFilter&) override {
    return std::string();
  }
  void WindowMinimise(const base::Context&) override {}
  void WindowUnminimise(const base::Context&) override {}
  void WindowShow(const base::Context&) override {}
  void WindowSetSize(const base::Context&, int, int) override {}
  void WindowSetMinSize(const base::Context&, int, int) override {}
  void WindowSetPosition(const base::Context&, int, int) override {}
  void WindowSetAlwaysOnTop(const base::Context&, bool) override {}
  void WindowCenter(const base::Context&) override {}
  void WindowStartMove(const base::Context&) override {}
  void BrowserOpenURL(const base::Context&, const std::string&) override {}
};

// Prints the job's outcome: its files on standard output, an error on standard error.
int finish(const base::Error& err, const std::vector<std::string>& outputs) {
  // An error wins over the outputs: none of the paths is printed when the job failed.
  if (err) {
    std::fprintf(stderr, "korvel-studio: %s\n", err.text().c_str());
    return 1;
  }
  for (const auto& path : outputs) {
    // A guide export passes three paths, and one that was not made is empty; skipping it avoids a
    // blank line in the list.
    if (!path.empty()) std::printf("%s\n", path.c_str());
  }
  return 0;
}

}  // namespace

// Exact, case-sensitive match. ParseBatchCommand relies on this list: a word added here without a
// branch there would run as a guide export.
bool IsBatchCommand(const std::string& word) { return word == "render" || word == "dub" || word == "guide"; }

base::Result<BatchCommand> ParseBatchCommand(const std::vector<std::string>& args) {
  BatchCommand cmd;
  if (args.empty() || !IsBatchCommand(args[0])) return base::Error(kErrBatchUnknownJob);
  const std::string& job = args[0];
  // Guide is the fallback branch, which is right only because IsBatchCommand has already refused
  // other words.
  cmd.kind = job == "render" ? BatchCommand::Kind::Render
             : job == "dub"  ? BatchCommand::Kind::Dub
                             : BatchCommand::Kind::Guide;
  // Options of the job; each with a value takes it as the next argument or after '='.
  struct Valued {
    const char* name;
    BatchCommand::Kind kind;
    // Pointer to the member the option fills, so one loop serves every row of the table.
    std::string BatchCommand::*field;
  };
  const Valued valued[] = {{"--output", BatchCommand::Kind::Render, &BatchCommand::output},
                           {"--title", BatchCommand::Kind::Render, &BatchCommand::title},
                           {"--lang", BatchCommand::Kind::Dub, &BatchCommand::language},
                           {"--sync", BatchCommand::Kind::Dub, &BatchCommand::sync_mode}};
  struct Flag {
    const char* name;
    BatchCommand::Kind kind;
    bool BatchCommand::*field;
  };
  // "--subtitles" is listed for two jobs because a row counts only when its kind matches the job;
  // both rows set the same field.
  const Flag flags[] = {{"--subtitles", BatchCommand::Kind::Render, &BatchCommand::subtitles},
                        {"--highlight", BatchCommand::Kind::Render, &BatchCommand::highlight},
                        {"--zoom", BatchCommand::Kind::Render, &BatchCommand::zoom},
                        {"--subtitles", BatchCommand::Kind::Dub, &BatchCommand::subtitles},
                        {"--quiz", BatchCommand::Kind::Guide, &BatchCommand::quiz_in_pdf},
                        {"--answers", BatchCommand::Kind::Guide, &BatchCommand::answers_in_pdf}};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool known = false;
    for (const auto& f : flags) {
      if (f.kind == cmd.kind && a == f.name) {
        cmd.*f.field = true;
        known = true;
      }
    }
    for (const auto& v : valued) {
      // Once a flag or an earlier row has taken the argument, the remaining rows are passed over.
      if (known || v.kind != cmd.kind) continue;
      // The "=" is part of the prefix, so "--title=Tour" matches while "--titles" falls through to
      // the unknown option error.
      std::string eq = std::string(v.name) + "=";
      if (a == v.name) {
        if (i + 1 >= args.size()) return base::Error(fmt::format(kErrBatchValueMissingFmt, v.name));
        // Advancing i consumes the value, so the loop does not read it again as a project. It is
        // taken whatever it looks like: a title may begin with a dash. When an option is repeated,
        // the last value stays.
        cmd.*v.field = args[++i];
        known = true;
      } else if (base::StartsWith(a, eq)) {
        cmd.*v.field = a.substr(eq.size());
        known = true;
      }
    }
    if (known) continue;
    // Another job's option also ends here: "render --quiz" is refused, not ignored.
    if (base::StartsWith(a, "-")) return base::Error(fmt::format(kErrBatchUnknownOptionFmt, job, a));
    if (!cmd.project.empty()) return base::Error(fmt::format(kErrBatchTwoProjectsFmt, job, a));
    cmd.project = a;
  }
  // A title typed with spaces around it draws as the screen's would.
  base::TrimEach(cmd.title);
  // Checked after the loop, so the project and the options may come in any order.
  if (cmd.project.empty()) return base::Error(fmt::format(kErrBatchNoProjectFmt, job));
  if (cmd.kind == BatchCommand::Kind::Dub && cmd.language.empty()) return base::Error(kErrBatchNoLanguage);
  // An empty mode passes: BatchDubRequest then uses the one saved with the dub.
  if (!cmd.sync_mode.empty() && cmd.sync_mode != "freeze" && cmd.sync_mode != "fit_speed") {
    return base::Error(kErrBatchSyncMode + cmd.sync_mode);
  }
  // The video is written beside the others in the project folder.
  if (!cmd.output.empty() && (cmd.output.find('/') != std::string::npos || cmd.output == "." || cmd.output == "..")) {
    return base::Error(kErrBatchOutputName + cmd.output);
  }
  return cmd;
}

render::AssembleRequest BatchRenderRequest(const std::string& projectDir, const project::Script& script,
                                           const render::RenderSettings& settings, const BatchCommand& cmd) {
  render::AssembleRequest req;
  req.project_dir = projectDir;
  req.raw_video_path = base::JoinPath(projectDir, project::kRawCaptureFile);
  req.output_file_name = cmd.output.empty() ? project::kFinalVideoFile : cmd.output;
  // The command line goes before the saved settings, and those before the script: with no --title,
  // a saved "Tour" is used even if the script is titled "Draft".
  req.video_title = !cmd.title.empty()              ? cmd.title
                    : !settings.video_title.empty() ? settings.video_title
                                                    : script.title;
  // The options can only switch these on; a saved "on" stays on without them.
  req.burn_subtitles = settings.burn_subtitles || cmd.subtitles;
  req.highlight_areas = settings.highlight_areas || cmd.highlight;
  for (const auto& s : script.segments) {
    render::SegmentInput in;
    in.id = s.id;
    in.start_sec = s.start_sec;
    in.end_sec = s.end_sec;
    in.narration = s.narration;
    in.caption = s.caption;
    in.highlight_box = s.highlight_box;
    in.audio_path = s.audio_path;
    in.audio_dur_sec = s.audio_dur_sec;
    in.cuts = s.cuts;
    in.redactions = s.redactions;
    in.normalize();  // the script file's texts as the page would send them
    req.segments.push_back(std::move(in));
  }
  req.auto_zoom = settings.auto_zoom;
  // --zoom leaves an enabled saved zoom alone: one saved at factor 2.0 stays at 2.0. If the saved
  // zoom is missing or disabled, the whole configuration is replaced with factor 1.4 and 0.5
  // seconds of smoothing.
  if (cmd.zoom && !(req.auto_zoom && req.auto_zoom->enabled)) {
    req.auto_zoom = render::AutoZoomConfig{true, kScreenZoomFactor, kScreenZoomSmoothSec, ""};
  }
  req.webcam = settings.webcam;
  req.brand_kit = settings.brand_kit;
  req.clean_sound = settings.clean_sound;
  req.input_overlay = settings.input_overlay;
  // Last, so that it sees the segments and every setting filled in above.
  req.normalize();
  return req;
}

dubbing::RenderRequest BatchDubRequest(const std::string& projectDir, const dubbing::DubProject& dub,
                                       const BatchCommand& cmd) {
  dubbing::RenderRequest req;
  req.project_dir = projectDir;
  req.target_language = cmd.language;
  req.sync_mode = cmd.sync_mode.empty() ? dub.sync_mode : cmd.sync_mode;
  req.mix_original_audio = dub.mix_original_audio;
  req.original_audio_volume = dub.original_audio_volume;
  req.burn_subtitles = dub.burn_subtitles || cmd.subtitles;
  return req;
}

std::string BatchProjectDir(const std::string& project, const std::string& projectsDir) {
  // A bare name such as "demo" means a folder inside projectsDir; anything with a slash, such as
  // "./demo" or "/tmp/demo", is used as the path it is.
  if (project.find('/') == std::string::npos) return base::JoinPath(projectsDir, project);
  return project;
}

std::string BatchProgressLine(const std::string& title, const std::string& detail, int percent) {
  // The number is padded to three places so the titles line up: 7, "Render" and "step 2" give "[
  // 7%] Render: step 2", and a percent of 130 shows as 100.
  std::string line = fmt::format("[{:3d}%] {}", std::clamp(percent, 0, 100), title);
  if (!detail.empty()) line += ": " + detail;
  return line;
}

namespace {

// The job's status, with the way to get FFmpeg after a render that failed for the lack of it.
int withFFmpegHint(int status) {
  // FFmpeg is looked for only after a failure, and the status passes through unchanged.
  if (status != 0 && media::DetectFFmpeg().empty())
    std::fprintf(stderr, "korvel-studio: FFmpeg: %s\n", kFFmpegInstallHint);
  return status;
}

// Each case loads the project's saved data, then calls its service; the first step that fails ends
// the job through finish with that step's error.
int runJob(const AppParts& parts, const BatchCommand& cmd, const std::string& dir) {
  switch (cmd.kind) {
    case BatchCommand::Kind::Render: {
      auto script = parts.workspace->LoadProjectScript(dir);
      if (!script.ok()) return finish(script.error(), {});
      if (script->segments.empty()) return finish(base::Error(kErrBatchNoScript + dir), {});
      auto done = parts.production->RenderSegmentedVideo(
          BatchRenderRequest(dir, *script, render::LatestRenderSettings(dir), cmd));
      // The result is read only when ok; otherwise finish gets the error and an empty list.
      return finish(done.error(), done.ok() ? std::vector<std::string>{done->video_path} : std::vector<std::string>{});
    }
    case BatchCommand::Kind::Dub: {
      auto dub = parts.dubbing->LoadProjectDub(dir, cmd.language);
      if (!dub.ok()) return finish(dub.error(), {});
      auto done = parts.dubbing->RenderDubVideo(BatchDubRequest(dir, *dub, cmd));
      return finish(done.error(), done.ok() ? std::vector<std::string>{done->video_path} : std::vector<std::string>{});
    }
    case BatchCommand::Kind::Guide: {
      // Tested before loading so that a project without a guide gets the batch command's own
      // message, the same one a guide with no steps gets below.
      if (!base::PathExists(base::JoinPath(base::JoinPath(dir, project::kGuideFolder), project::kEduGuideFile))) {
        return finish(base::Error(kErrBatchNoGuide + dir), {});
      }
      auto guide = parts.guides->LoadEduGuide(dir);
      if (!guide.ok()) return finish(guide.error(), {});
      if (guide->steps.empty()) return finish(base::Error(kErrBatchNoGuide + dir), {});
      eduguide::ExportRequest req;
      req.project_dir = dir;
      req.guide = *guide;
      req.include_quiz_in_pdf = cmd.quiz_in_pdf;
      req.include_answers_in_pdf = cmd.answers_in_pdf;
      auto done = parts.guides->ExportEduGuide(req);
      // A warning does not fail the export: the status stays 0 and the files are still listed.
      if (done.ok() && !done->warning.empty()) std::fprintf(stderr, "%s\n", done->warning.c_str());
      return finish(done.error(),
                    done.ok() ? std::vector<std::string>{done->guide_html_path, done->quiz_html_path, done->pdf_path}
                              : std::vector<std::string>{});
    }
  }
  // Reached only by a kind outside the three cases, and counted as a failure.
  return 1;
}

}  // namespace

int RunBatchCommand(const BatchCommand& cmd) {
  // With the signal ignored, writing to a pipe whose reader has gone returns an error instead of
  // ending the process midway through the job. The setting holds for the whole process, so it is
  // made before anything runs.
  std::signal(SIGPIPE, SIG_IGN);
  auto projects = config::ProjectsDir();
  if (!projects.ok()) return finish(projects.error(), {});
  std::string dir = BatchProjectDir(cmd.project, *projects);
  if (!base::IsDir(dir)) return finish(base::Error(kErrBatchNoSuchProject + dir), {});
  AppParts parts = NewAppParts();
  // App takes a copy of the parts, but the copy shares the same host and services through their
  // pointers. The shell and context given to app therefore serve the calls runJob makes through
  // parts.
  App app(parts);
  StderrShell shell;
  app.setShell(&shell);
  app.startBatch(base::Context::Background());
  int status = runJob(parts, cmd, dir);
  // Only the two video jobs get the FFmpeg hint; a guide's status is returned as it is.
  return cmd.kind == BatchCommand::Kind::Guide ? status : withFFmpegHint(status);
}

}  // namespace korvel::app
