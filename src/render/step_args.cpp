#include "render/step_args.h"

#include <fmt/printf.h>

#include "base/text.h"
#include "render/audio_mix.h"
#include "render/brand_clip.h"
#include "render/filter_text.h"
#include "render/overlay.h"

namespace korvel::render {

namespace {
constexpr const char* kSubtitleStyle =
    "FontName=Segoe UI,FontSize=15,Bold=1,PrimaryColour=&H00F8FAFC,OutlineColour=&H8010141E,"
    "BackColour=&H8010141E,BorderStyle=3,Outline=7,Shadow=0,Alignment=2,MarginV=34,MarginL=48,MarginR=48";

std::string sec(double v) { return fmt::sprintf("%.3f", v); }

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}
}  // namespace

std::vector<std::string> stepClipArgs(const StepClipPlan& p) {
  std::vector<std::string> args = {"-y", "-ss", sec(p.start_sec), "-t", sec(p.picture_sec), "-i", p.raw_video};
  int next = 1;
  int voice = -1, webcam = -1, mic = -1, system = -1, silent = -1;
  if (!p.voice.empty()) {
    append(args, {"-i", p.voice});
    voice = next++;
  }
  if (!p.webcam.empty()) {
    append(args, {"-ss", sec(p.start_sec), "-t", sec(p.picture_sec), "-i", p.webcam});
    webcam = next++;
  }
  if (p.multitrack && !p.mic.empty()) {
    append(args, {"-ss", sec(p.start_sec), "-t", sec(p.output_sec), "-i", p.mic});
    mic = next++;
  }
  if (p.multitrack && !p.system.empty()) {
    append(args, {"-ss", sec(p.start_sec), "-t", sec(p.output_sec), "-i", p.system});
    system = next++;
  }
  if (voice < 0 && mic < 0 && system < 0) {
    append(args, {"-f", "lavfi", "-i", kSilentSource});
    silent = next++;
  }

  std::string chain = "setpts=PTS-STARTPTS,fps=30";
  if (p.even_crop_width > 0 && p.even_crop_height > 0) {
    chain += fmt::sprintf(",crop=%d:%d:0:0", p.even_crop_width, p.even_crop_height);
  }
  if (p.freeze_sec > 0) chain += fmt::sprintf(",tpad=stop_mode=clone:stop_duration=%.3f", p.freeze_sec);
  if (!p.zoom_filter.empty()) chain += "," + p.zoom_filter;
  chain += ",format=yuv420p";

  if (webcam < 0 && !p.multitrack) {
    if (voice >= 0) {
      append(args, {"-vf", chain, "-af", "apad=whole_dur=" + sec(p.output_sec), "-map", "0:v:0", "-map",
                    fmt::sprintf("%d:a:0", voice), "-t", sec(p.output_sec)});
    } else {
      append(args, {"-vf", chain, "-t", sec(p.output_sec), "-map", "0:v:0", "-map", fmt::sprintf("%d:a:0", silent)});
    }
  } else {
    std::vector<std::string> parts = {fmt::sprintf("[0:v]%s[v_base]", chain)};
    std::string picture = "v_base";
    if (webcam >= 0) {
      parts.push_back(BuildWebcamOverlayFilter(webcam, "v_base", "v_out", p.freeze_sec, p.webcam_config));
      picture = "v_out";
    }
    std::string sound;
    if (p.multitrack) {
      AudioGraph mixed = BuildMultitrackAudioFilter(voice, mic, system, p.output_sec, p.mix);
      if (!mixed.graph.empty()) parts.push_back(mixed.graph);
      sound = "[" + mixed.label + "]";
    } else if (voice >= 0) {
      parts.push_back(fmt::sprintf("[%d:a]apad=whole_dur=%.3f[a_out]", voice, p.output_sec));
      sound = "[a_out]";
    } else {
      sound = fmt::sprintf("%d:a:0", silent);
    }
    std::string graph;
    for (size_t i = 0; i < parts.size(); ++i) graph += (i ? ";" : "") + parts[i];
    append(args, {"-filter_complex", graph, "-map", "[" + picture + "]", "-map", sound, "-t", sec(p.output_sec)});
  }
  append(args, clipEncodingArgs());
  args.push_back(p.clip_path);
  return args;
}

std::string subtitlesFilter(const std::string& subtitlesPath) {
  return fmt::sprintf("subtitles='%s':force_style='%s'",
                      escapeFilterPath(base::ReplaceAll(subtitlesPath, "\\", "/")), kSubtitleStyle);
}

std::vector<std::string> finalPassArgs(const FinalPassPlan& p) {
  std::vector<std::string> args = {"-y", "-f", "concat", "-safe", "0", "-i", p.concat_list};
  std::string subs = p.burn_subtitles ? subtitlesFilter(p.subtitles_path) : "";
  if (!p.watermark_logo.empty()) {
    std::string graph = BuildWatermarkOverlayFilter(1, "0:v", "v_wm", p.frame_width, p.brand_kit);
    graph += subs.empty() ? ";[v_wm]fps=30,format=yuv420p[v_final]"
                          : fmt::sprintf(";[v_wm]%s,fps=30,format=yuv420p[v_final]", subs);
    append(args, {"-i", p.watermark_logo, "-filter_complex", graph, "-map", "[v_final]", "-map", "0:a:0"});
  } else {
    append(args, {"-vf", subs.empty() ? "fps=30,format=yuv420p" : subs + ",fps=30,format=yuv420p", "-map", "0:v:0",
                  "-map", "0:a:0"});
  }
  append(args, {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-r", "30", "-c:a", "aac", "-ar", "24000",
                "-ac", "1", "-b:a", "128k", "-movflags", "+faststart", p.output_path});
  return args;
}

std::string concatLine(const std::string& clipPath) {
  std::string path = base::ReplaceAll(clipPath, "\\", "/");
  return "file '" + base::ReplaceAll(path, "'", "'\\''") + "'";
}

}  // namespace korvel::render
