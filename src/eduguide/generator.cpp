/*
 * Builds a project's guide, stores and reloads it as JSON, and retakes single screenshots.
 * Generate gets a script, turns it into a guide through the cloud or the local rules, adds a frame
 * per step where it can, then stamps and saves the result. The times taken from the script's
 * segments decide which frame a step shows. A failed cloud answer, a missing recording or a
 * missing FFmpeg only makes the guide plainer, while a cancelled context or a failed save is
 * reported as an error. The methods are const and read just the client and the browser finder from
 * the instance.
 */
#include "eduguide/generator.h"

#include <fmt/printf.h>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "eduguide/frame_capture.h"
#include "eduguide/local_builder.h"
#include "eduguide/pdf_print.h"
#include "eduguide/texts.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "project/files.h"
#include "project/script_file.h"
#include "project/script_wire.h"

namespace korvel::eduguide {

using base::Error;
using base::JoinPath;
using base::Result;
using base::TrimSpace;

namespace {

void report(const ProgressFunc& progress, const std::string& title, const std::string& detail, int percent) {
  if (progress) progress(title, detail, percent);
}

}  // namespace

Generator::Generator(std::shared_ptr<api::Client> client)
    : client_(std::move(client)), locateBrowser_([] { return findHeadlessBrowser(); }) {}

std::string guideJSONPath(const std::string& projectDir) {
  return JoinPath(projectDir, project::kGuideFolder, project::kEduGuideFile);
}

// Counts below 3, including an unset 0, mean "not chosen" and give the default, so 2 becomes 5
// rather than 3; 20 becomes 15.
int ClampQuestionCount(int count) {
  if (count < 3) return 5;
  if (count > 15) return 15;
  return count;
}

// Splits the length into equal steps: under 15 s gives 3, from 15 to 90 s gives 5, above that 8. A
// 60 s recording gets 5 steps of 12 s, at 0 to 12, 12 to 24 and so on.
project::Script BuildScriptFromDuration(double durationSec, const std::string& language) {
  const bool english = language == "en";
  double length = durationSec > 0 ? durationSec : 30;
  int count = length > 90 ? 8 : (length < 15 ? 3 : 5);
  double c = length / count;
  project::Script script;
  script.title = english ? "Step-by-Step Visual Guide" : "Guía Visual Paso a Paso";
  script.description = english ? "Visual manual generated from screen recording."
                               : "Manual ilustrado generado a partir de la grabación de pantalla.";
  for (int i = 0; i < count; ++i) {
    project::ScriptStep seg;
    seg.id = i + 1;
    // Both ends are computed from the index instead of adding up rounded lengths, so rounding
    // errors do not pile up and a step ends on the same value the next one starts with.
    seg.start_sec = base::RoundHundredths(i * c);
    seg.end_sec = base::RoundHundredths((i + 1) * c);
    seg.caption = fmt::sprintf(english ? "Step %d" : "Paso %d", i + 1);
    // The time named in the text is the middle of the step: for 12 s steps, the second one starts
    // at 12 and names 18.0.
    seg.narration =
        fmt::sprintf(english ? "Review the screen at %.1fs and complete the corresponding action."
                             : "Observa la pantalla en el segundo %.1f y completa la acción correspondiente.",
                     0.5 * c + seg.start_sec);
    script.segments.push_back(std::move(seg));
  }
  return script;
}

// A stored script is used only if it parses and has at least one segment. Otherwise the
// recording's length decides the steps, and having no recording either is the error.
Result<project::Script> loadScriptOrBuildFromVideo(const base::Context& ctx, const std::string& projectDir,
                                                   const std::string& language) {
  std::vector<std::string> keptTags;
  auto raw = base::ReadJsonFile(JoinPath(projectDir, project::kScriptFile));
  if (raw.ok() && raw->is_object()) {
    auto script = project::Script::fromJson(*raw);
    if (script.ok() && !script->segments.empty()) return std::move(script).value();
    keptTags = script->tags;
  }
  std::string video = JoinPath(projectDir, project::kRawCaptureFile);
  if (!base::PathExists(video)) {
    return Error(kNoScriptNorVideo);
  }
  project::Script script = BuildScriptFromDuration(media::ProbeVideoDuration(ctx, video), language);
  // The script made from the duration has no tags of its own; those of a stored script without
  // segments carry over, so the cloud request still gets them.
  script.tags = std::move(keptTags);
  return script;
}

// Steps and segments are matched by position, not by id, so the answer is expected to keep the
// order of the segments that were sent. Author and institution come from the request, not from the
// answer.
EduGuide mergeAIResponse(const std::string& language, const std::string& audience, const project::Script& script,
                         const api::EduGuideResponse& answer, const GenerateRequest& request) {
  EduGuide g;
  g.title = answer.title;
  if (g.title.empty()) g.title = TrimSpace(script.title);  // script.json is read as stored
  g.subtitle = answer.subtitle;
  g.summary = answer.summary;
  g.objectives = answer.objectives;
  for (size_t k = 0; k < answer.steps.size(); ++k) {
    const auto& in = answer.steps[k];
    GuideStep step;
    // An id below 1 is replaced by the position: a third step with id 0 becomes 3. The id later
    // names the screenshot file.
    step.id = in.id >= 1 ? in.id : static_cast<int>(k) + 1;
    step.title = in.title;
    step.description = in.description;
    step.tip = in.tip;
    // Steps beyond the last segment stay in the guide with time 0 and no highlight box: with 3
    // segments and 5 steps, this holds for the last two.
    if (k < script.segments.size()) {
      step.timestamp_sec = bestFrameTimestamp(script.segments[k]);
      step.highlight_box = script.segments[k].highlight_box;
    }
    g.steps.push_back(std::move(step));
  }
  for (const auto& item : answer.glossary) {
    if (item.term.empty()) continue;
    g.glossary.push_back({item.term, item.definition});
  }
  for (size_t k = 0; k < answer.quiz.size(); ++k) {
    const auto& in = answer.quiz[k];
    // A question needs a text and at least two options to be answerable; others are dropped. Ids
    // follow the position in the answer, so dropping the second of three leaves ids 1 and 3.
    if (in.question.empty() || in.options.size() < 2) continue;
    QuizQuestion q;
    q.id = static_cast<int>(k) + 1;
    q.type = in.type.empty() ? kMultipleChoice : in.type;
    q.question = in.question;
    q.options = in.options;
    // An index outside the options falls back to the first one: with 4 options, 4 or -1 becomes 0.
    // This keeps later lookups in `options` within range.
    q.correct_index =
        in.correct_index < 0 || in.correct_index >= static_cast<int>(in.options.size()) ? 0 : in.correct_index;
    q.explanation = in.explanation;
    g.quiz.push_back(std::move(q));
  }
  g.author = request.author;
  g.institution = request.institution;
  g.language = language;
  g.audience = audience;
  g.source = "ai";
  g.tokens_used = answer.tokens_used;
  return g;
}

// The order matters: the script comes first because both builders need it, the frames follow
// because they need the steps' ids and times, and saving comes last so that the stored JSON holds
// the screenshot paths.
Result<EduGuide> Generator::Generate(const base::Context& ctx, const GenerateRequest& req,
                                     const ProgressFunc& progress) const {
  const std::string projectDir = TrimSpace(req.project_dir);
  if (projectDir.empty()) return Error(kSelectProjectFirst);
  std::string language = TrimSpace(req.language);
  if (language.empty()) language = "es";
  std::string audience = TrimSpace(req.audience);
  if (audience.empty()) audience = "estudiantes";

  report(progress, kLoadingTitle, kLoadingDetail, 10);
  TRY(project::Script script, loadScriptOrBuildFromVideo(ctx, projectDir, language));
  const int questionCount = ClampQuestionCount(req.question_count);

  EduGuide guide;
  bool fromCloud = false;
  // The null test must come before IsConfigured, since a Generator may have no client.
  if (req.use_ai && client_ && client_->IsConfigured()) {
    report(progress, kCloudGuideTitle, kCloudGuideDetail, 30);
    api::EduGuideRequest ask;
    ask.title = script.title;
    ask.description = script.description;
    ask.tags = script.tags;
    ask.language = language;
    ask.audience = audience;
    ask.question_count = questionCount;
    ask.segments = project::StepsToWire(script.segments);
    auto answer = client_->GenerateEduGuide(ctx, ask);
    // A stopped job ends here: the local guide is no answer to "cancel".
    if (ctx.Done()) return ctx.Err();
    // A failed or empty answer is not the user's problem: the local rules take over.
    if (answer.ok() && !answer->steps.empty()) {
      guide = mergeAIResponse(language, audience, script, *answer, req);
      fromCloud = true;
    }
  }
  if (!fromCloud) {
    report(progress, kLocalGuideTitle, kLocalGuideDetail, 40);
    guide = buildLocalGuide(language, audience, questionCount, script, req);
  }

  const std::string video = JoinPath(projectDir, project::kRawCaptureFile);
  const std::string framesDir = JoinPath(projectDir, project::kGuideFolder, project::kFramesFolder);
  // Screenshots are an extra: without a recording, steps or a folder to write to, the guide is
  // saved without them.
  if (base::PathExists(video) && !guide.steps.empty() && base::MkdirAll(framesDir).ok()) {
    std::string ffmpeg = media::DetectFFmpeg();
    // The boxes of the whole script go to each frame; extractFrame draws those that cover its
    // moment.
    const std::vector<project::Redaction> boxes = project::AllRedactions(script);
    const int n = static_cast<int>(guide.steps.size());
    for (int i = 0; i < n && !ffmpeg.empty(); ++i) {
      GuideStep& step = guide.steps[i];
      // The frames share the range from 45 to 90 percent. With 4 steps the reports show 45, 56, 67
      // and 78, the fraction being cut off.
      report(progress, kFramesTitle, fmt::sprintf(kFrameDetailFmt, i + 1, n, step.timestamp_sec),
             45 + static_cast<int>(static_cast<double>(i) / n * 45));
      std::string out = JoinPath(framesDir, FrameFileName(step.id));
      // A frame that fails leaves the path empty and the loop goes on, so one bad moment does not
      // cost the other screenshots.
      if (extractFrame(ctx, ffmpeg, video, out, step.timestamp_sec, boxes).ok()) {
        step.screenshot_path = base::AbsPath(out);
      }
    }
  }

  if (ctx.Done()) return ctx.Err();  // frames cut short make no guide to keep
  guide.generated_at = base::FormatLocalDateTime(base::WallClock::now());
  report(progress, kSavingGuideTitle, kSavingGuideDetail, 95);
  // The result carries the finished guide along with the error, so a failed save does not throw
  // away the work.
  if (Error err = Save(projectDir, guide)) return Result<EduGuide>(std::move(guide), std::move(err));
  report(progress, kGuideReadyTitle,
         fmt::sprintf(kGuideReadyDetailFmt, static_cast<int>(guide.steps.size()), static_cast<int>(guide.quiz.size())),
         100);
  return guide;
}

Error Generator::Save(const std::string& projectDir, const EduGuide& guide) const {
  if (TrimSpace(projectDir).empty()) return Error(kProjectDirRequired);
  RETURN_IF_ERROR(base::MkdirAll(JoinPath(projectDir, project::kGuideFolder)));
  return base::WriteJsonFile(guideJSONPath(projectDir), guide.toJson());
}

Result<EduGuide> Generator::Load(const std::string& projectDir) const {
  TRY(base::Json raw, base::ReadJsonFile(guideJSONPath(projectDir)));
  // Valid JSON can also be a list or a plain value; those are refused before the record reads its
  // keys.
  if (!raw.is_object()) return Error("json: se esperaba un objeto");
  return EduGuide::fromJson(raw);
}

// Overwrites the file that Generate made for the same step id, so the path stays the same. The
// stored guide is not touched: a caller that wants the new time kept has to change the step and
// call Save.
Result<std::string> Generator::RecaptureFrame(const base::Context& ctx, const std::string& projectDir, int number,
                                              double seconds) const {
  if (TrimSpace(projectDir).empty()) return Error(kProjectDirRequired);
  const std::string video = JoinPath(projectDir, project::kRawCaptureFile);
  if (!base::PathExists(video)) return Error(kNoRecording);
  std::string ffmpeg = media::DetectFFmpeg();
  if (ffmpeg.empty()) return Error(kNoFFmpegForFrames);
  const std::string framesDir = JoinPath(projectDir, project::kGuideFolder, project::kFramesFolder);
  // A project whose guide has no frames yet may lack this folder, and FFmpeg does not create it
  // for its output.
  RETURN_IF_ERROR(base::MkdirAll(framesDir));
  std::string out = base::AbsPath(JoinPath(framesDir, FrameFileName(number)));
  // The boxes drawn over the script cover a screenshot taken again too.
  auto script = project::ReadScript(projectDir);
  const std::vector<project::Redaction> boxes =
      script.ok() ? project::AllRedactions(script.value()) : std::vector<project::Redaction>{};
  RETURN_IF_ERROR(extractFrame(ctx, ffmpeg, video, out, seconds < 0 ? 0 : seconds, boxes));
  return out;
}

}  // namespace korvel::eduguide
