#include "dubbing/dub_args.h"

#include <fmt/printf.h>

#include "dubbing/dub_plan.h"
#include "render/step_args.h"

namespace korvel::dubbing {

namespace {
std::string sec(double v) { return fmt::sprintf("%.3f", v); }
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}
}  // namespace

std::string dubPictureChain(double freezeSec, int evenCropWidth, int evenCropHeight) {
  std::string chain = "fps=30";
  if (evenCropWidth > 0 && evenCropHeight > 0) chain += fmt::sprintf(",crop=%d:%d:0:0", evenCropWidth, evenCropHeight);
  chain += ",format=yuv420p";
  if (freezeSec > 0) return fmt::sprintf("tpad=stop_mode=clone:stop_duration=%.3f,%s", freezeSec, chain);
  return chain;
}

std::string dubVoiceChain(double tempo, double targetSec) {
  std::string chain;
  if (tempo > 1.01 || tempo < 0.99) chain = BuildAtempoFilter(tempo) + ",";
  return chain + fmt::sprintf("apad=whole_dur=%.3f", targetSec);
}

std::vector<std::string> dubClipArgs(const DubClipPlan& p) {
  std::vector<std::string> args = {"-y", "-ss", sec(p.start_sec), "-t", sec(p.picture_sec), "-i", p.raw_video};
  const std::string picture = dubPictureChain(p.freeze_sec, p.even_crop_width, p.even_crop_height);
  const std::string target = sec(p.target_sec);
  if (!p.voice.empty()) {
    append(args, {"-i", p.voice});
    const std::string voice = dubVoiceChain(p.tempo, p.target_sec);
    if (p.mix_original) {
      append(args, {"-vf", picture, "-filter_complex",
                    fmt::sprintf("[0:a]volume=%.3f,apad=whole_dur=%.3f[orig];[1:a]%s[dub];"
                                 "[orig][dub]amix=inputs=2:duration=longest:normalize=0[aout]",
                                 p.original_volume, p.target_sec, voice),
                    "-map", "0:v:0", "-map", "[aout]", "-t", target});
    } else {
      append(args, {"-vf", picture, "-af", voice, "-map", "0:v:0", "-map", "1:a:0", "-t", target});
    }
  } else if (p.mix_original) {
    append(args, {"-vf", picture, "-af", fmt::sprintf("volume=%.3f,apad=whole_dur=%.3f", p.original_volume,
                                                      p.target_sec),
                  "-map", "0:v:0", "-map", "0:a:0", "-t", target});
  } else {
    append(args, {"-f", "lavfi", "-i", "anullsrc=channel_layout=mono:sample_rate=24000", "-vf", picture, "-t", target,
                  "-map", "0:v:0", "-map", "1:a:0"});
  }
  append(args, {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-c:a", "aac", "-ar", "24000", "-ac", "1",
                "-b:a", "128k", p.clip_path});
  return args;
}

std::vector<std::string> dubJoinArgs(const std::string& concatList, const std::string& output) {
  return {"-y", "-f", "concat", "-safe", "0", "-i", concatList, "-c", "copy", "-movflags", "+faststart", output};
}

std::vector<std::string> dubBurnArgs(const std::string& joined, const std::string& srtPath, const std::string& output) {
  return {"-y",   "-i",       joined, "-vf",  render::subtitlesFilter(srtPath), "-c:v", "libx264", "-preset",
          "veryfast", "-crf", "16",   "-c:a", "copy", "-movflags", "+faststart", output};
}

}  // namespace korvel::dubbing
