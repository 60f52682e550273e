#include "render/picture_run.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "render/burn_captions.h"
#include "render/cursor_track.h"
#include "render/filter_text.h"
#include "render/highlight.h"
#include "render/overlay.h"

namespace korvel::render {

namespace {

// Times as the command lines print them, so differences of printed times are exact.
double printed(double v) { return std::round(v * 1000) / 1000; }
std::string sec(double v) { return fmt::sprintf("%.3f", v); }

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

bool follows(const StepClipPlan& before, const StepClipPlan& step) {
  const double end = before.start_sec + before.picture_sec;
  return step.start_sec >= before.start_sec && step.start_sec <= end + kRunGapSec &&
         step.start_sec >= end - kRunOverlapSec;
}

// Two frames held beyond the picture of a step with cuts (see stepChain).
constexpr double kCutSlackSec = 2.0 / 30;

// The hundredth of a second at or before `t`: between a step's last frame and
// the next step's first, which are a thirtieth apart.
double floorHundredth(double t) { return std::floor(t * 100 + 1e-6) / 100; }

// One step's picture from `video` (its stretch of the recording, from its
// first frame) to the label answered, as today's clip of one step makes it:
// the chain, the outline on the held picture, the zoom, the bubble. Labels
// end with `suffix`, unique for each step of a run.
std::string stepChain(const StepClipPlan& p, const std::string& video, const std::string& head, int webcam,
                      const std::string& suffix, std::vector<std::string>& parts) {
  std::string chain = head + "setpts=PTS-STARTPTS,fps=30";
  if (!p.redaction_filter.empty()) chain += "," + p.redaction_filter;
  if (p.even_crop_width > 0 && p.even_crop_height > 0) {
    chain += fmt::sprintf(",crop=%d:%d:0:0", p.even_crop_width, p.even_crop_height);
  }
  const std::string cut = CutSelectFilter(p.cuts);
  if (!cut.empty()) chain += "," + cut;
  // Cut ends lie on frames while the step's length does not: a frame more is
  // held, and the step's length ends the picture where it should.
  const double hold = p.freeze_sec + (cut.empty() ? 0 : kCutSlackSec);
  if (hold > 0) chain += fmt::sprintf(",tpad=stop_mode=clone:stop_duration=%.3f", hold);
  if (!p.ripples_path.empty()) chain += ",ass='" + EscapeFilterPath(p.ripples_path) + "'";
  std::string zoomed = p.zoom_filter.empty() ? "" : p.zoom_filter + ",";
  if (!p.keycaps_path.empty()) zoomed += "ass='" + EscapeFilterPath(p.keycaps_path) + "',";
  zoomed += "format=yuv420p";
  const std::string base = "v_base" + suffix;
  const bool cursor = !p.cursor_pictures.empty() && !p.cursor_commands.empty();
  if (p.highlight || cursor) {
    std::string pre = "v_pre" + suffix;
    parts.push_back(fmt::sprintf("[%s]%s[%s]", video, chain, pre));
    if (cursor) {
      parts.push_back(CursorOverlayChain(pre, p.cursor_pictures, p.cursor_commands, p.cursor_scale, "v_cur" + suffix,
                                         p.cursor_suffix));
      pre = "v_cur" + suffix;
    }
    if (p.highlight) {
      parts.push_back(BuildHighlightOverlayFilter(pre, "v_hl" + suffix, *p.highlight, "hl_ring" + suffix));
      pre = "v_hl" + suffix;
    }
    parts.push_back(fmt::sprintf("[%s]%s[%s]", pre, zoomed, base));
  } else {
    parts.push_back(fmt::sprintf("[%s]%s,%s[%s]", video, chain, zoomed, base));
  }
  if (webcam < 0) return base;
  parts.push_back(
      BuildWebcamOverlayFilter(webcam, base, "v_out" + suffix, hold, p.webcam_config, "cam_circ" + suffix, cut));
  return "v_out" + suffix;
}

// "part_002.mp4" -> "part_002.ass".
std::string burnPathBeside(const std::string& clipPath) {
  const bool mp4 = base::EndsWith(clipPath, ".mp4");
  return clipPath.substr(0, clipPath.size() - (mp4 ? 4 : 0)) + ".ass";
}

}  // namespace

std::vector<PictureRun> PictureRuns(const std::vector<StepClipPlan>& steps, int runs) {
  std::vector<PictureRun> out;
  if (steps.empty()) return out;
  double total = 0;
  for (const auto& s : steps) total += FrameTime(s.output_sec);
  const double share = total / std::max(1, runs);
  // A run ends once it holds its share; the step that crosses the share goes
  // to the run where most of it lies.
  double done = 0;  // output time of the steps in earlier runs and this one
  size_t first = 0;
  auto close = [&](size_t end) { out.push_back(PictureRun{first, end - first, "", ""}); };
  for (size_t i = 0; i < steps.size(); ++i) {
    const double len = FrameTime(steps[i].output_sec);
    const double goal = share * static_cast<double>(out.size() + 1);
    if (i > first && (!follows(steps[i - 1], steps[i]) || done + len / 2 > goal + 1e-9)) {
      close(i);
      first = i;
    }
    done += len;
  }
  close(steps.size());
  // A run takes the names of its first step's clip and burn file.
  for (PictureRun& run : out) {
    const StepClipPlan& head = steps[run.first];
    run.clip_path = head.clip_path;
    for (size_t i = run.first; i < run.first + run.count; ++i) {
      if (steps[i].caption.empty()) continue;
      run.subtitles_path = head.subtitles_path.empty() ? burnPathBeside(head.clip_path) : head.subtitles_path;
      break;
    }
  }
  return out;
}

int StepsDone(const std::vector<PictureRun>& runs, int count) {
  size_t steps = 0;
  for (size_t r = 0; r < runs.size() && r < static_cast<size_t>(std::max(count, 0)); ++r) steps += runs[r].count;
  return static_cast<int>(steps);
}

std::vector<double> RunStepOffsets(const std::vector<StepClipPlan>& steps, const PictureRun& run) {
  std::vector<double> offsets;
  int frames = 0;
  for (size_t i = run.first; i < run.first + run.count; ++i) {
    offsets.push_back(frames / 30.0);
    frames += FrameCount(steps[i].output_sec);
  }
  return offsets;
}

std::string RunBurnDocument(const std::vector<StepClipPlan>& steps, const PictureRun& run) {
  const std::vector<double> offsets = RunStepOffsets(steps, run);
  std::vector<TimelineEntry> cues;
  for (size_t k = 0; k < run.count; ++k) {
    const StepClipPlan& s = steps[run.first + k];
    TimelineEntry cue;
    cue.StartSec = k == 0 ? 0 : floorHundredth(offsets[k]);
    cue.EndSec = k + 1 < run.count ? floorHundredth(offsets[k + 1]) : offsets[k] + s.output_sec;
    cue.Text = s.caption;
    cues.push_back(std::move(cue));
  }
  return FormatBurnASS(cues);
}

std::vector<std::string> PictureRunArgs(const std::vector<StepClipPlan>& steps, const PictureRun& run, int threads) {
  const StepClipPlan& head = steps[run.first];
  const bool alone = run.count == 1;
  const std::string t = std::to_string(threads);
  std::vector<std::string> args = {"-y"};
  if (threads > 0) append(args, {"-filter_complex_threads", t});
  auto input = [&](std::vector<std::string> in) {
    if (threads > 0) append(args, {"-threads", t});
    append(args, in);
  };

  double runEnd = 0;
  for (size_t i = run.first; i < run.first + run.count; ++i) {
    runEnd = std::max(runEnd, printed(steps[i].start_sec) + printed(steps[i].picture_sec));
  }
  const double runStart = printed(head.start_sec);
  const double runPicture = alone ? head.picture_sec : runEnd - runStart;
  input({"-ss", sec(runStart), "-t", sec(runPicture), "-i", head.raw_video});
  int next = 1;
  std::vector<int> webcams;
  bool bubble = false;
  for (size_t i = run.first; i < run.first + run.count; ++i) {
    const StepClipPlan& s = steps[i];
    if (s.webcam.empty()) {
      webcams.push_back(-1);
      continue;
    }
    input({"-ss", sec(s.start_sec), "-t", sec(s.picture_sec), "-i", s.webcam});
    webcams.push_back(next++);
    bubble = true;
  }
  int logo = -1;
  if (!head.watermark_logo.empty()) {
    append(args, {"-i", head.watermark_logo});
    logo = next++;
  }

  // Each step as its own clip would make it; then, over the whole run, the
  // watermark and the captions in the order the joined video used to receive them.
  std::vector<std::string> parts;
  std::string picture;
  if (alone) {
    picture = stepChain(head, "0:v", "", webcams[0], "", parts);
  } else {
    std::string split = fmt::sprintf("[0:v]split=%d", run.count);
    std::string concat;
    for (size_t k = 0; k < run.count; ++k) split += fmt::sprintf("[s%d]", k);
    parts.push_back(split);
    for (size_t k = 0; k < run.count; ++k) {
      const StepClipPlan& s = steps[run.first + k];
      const std::string suffix = fmt::sprintf("_%d", k);
      const std::string trim =
          fmt::sprintf("trim=start=%s:duration=%s,", sec(printed(s.start_sec) - runStart), sec(s.picture_sec));
      const std::string made = stepChain(s, fmt::sprintf("s%d", k), trim, webcams[k], suffix, parts);
      parts.push_back(fmt::sprintf("[%s]trim=duration=%s[b%d]", made, sec(s.output_sec), k));
      concat += fmt::sprintf("[b%d]", k);
    }
    parts.push_back(fmt::sprintf("%sconcat=n=%d:v=1:a=0[v_run]", concat, run.count));
    picture = "v_run";
  }
  if (logo >= 0) {
    parts.push_back(BuildWatermarkOverlayFilter(logo, picture, "v_wm", head.frame_width, head.brand_kit));
    picture = "v_wm";
  }
  if (!run.subtitles_path.empty() || logo >= 0 || bubble) {
    std::string tail = run.subtitles_path.empty() ? "" : SubtitlesFilter(run.subtitles_path) + ",";
    parts.push_back(fmt::sprintf("[%s]%sformat=yuv420p[v_final]", picture, tail));
    picture = "v_final";
  }
  std::string graph;
  for (size_t i = 0; i < parts.size(); ++i) graph += (i ? ";" : "") + parts[i];
  append(args, {"-filter_complex", graph, "-map", "[" + picture + "]"});
  if (alone) append(args, {"-t", sec(head.output_sec)});
  append(args, ClipPictureEncodingArgs());
  if (threads > 0) append(args, {"-threads", t});
  args.push_back(run.clip_path);
  return args;
}

}  // namespace korvel::render
