/*
 * Turns one step's DubClipPlan into two FFmpeg argument lists, one for a silent picture clip and
 * one for its sound file. The picture goes through dubPictureChain, and a voice goes through
 * dubVoiceChain, which uses BuildAtempoFilter from the planner. Both lists start from the same
 * target length, which the sound first rounds through render::frameTime.
 */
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
  // The crop is anchored at the top left, so a 1281x721 recording with an even frame of 1280x720
  // loses its last column and row.
  if (evenCropWidth > 0 && evenCropHeight > 0) chain += fmt::sprintf(",crop=%d:%d:0:0", evenCropWidth, evenCropHeight);
  chain += ",format=yuv420p";
  // The hold comes before fps, so the cloned frames pass through the same rate, crop and format
  // steps as the rest.
  if (freezeSec > 0) return fmt::sprintf("tpad=stop_mode=clone:stop_duration=%.3f,%s", freezeSec, chain);
  return chain;
}

std::string dubVoiceChain(double tempo, double targetSec) {
  std::string chain;
  // A tempo within 1% of normal skips the filter.
  if (tempo > 1.01 || tempo < 0.99) chain = BuildAtempoFilter(tempo) + ",";
  // apad only lengthens a short voice; a longer one is cut by the output -t in dubSoundArgs.
  return chain + fmt::sprintf("apad=whole_dur=%.3f", targetSec);
}

std::vector<std::string> dubClipArgs(const DubClipPlan& p) {
  std::string picture = dubPictureChain(p.freeze_sec, p.even_crop_width, p.even_crop_height);
  if (!p.subtitles_path.empty()) picture += "," + render::subtitlesFilter(p.subtitles_path);
  // The first -t stands before -i and limits what is read; the second limits what is written,
  // including any held frame.
  return {"-y",   "-ss",     sec(p.start_sec), "-t",      sec(p.picture_sec), "-i",   p.raw_video, "-map", "0:v:0",
          "-vf",  picture,   "-t",             sec(p.target_sec), "-c:v",     "libx264", "-preset", "veryfast",
          "-crf", "16",      p.clip_path};
}

std::vector<std::string> dubSoundArgs(const DubClipPlan& p) {
  // The sound is cut to the picture's frames so the joined steps stay together.
  const double soundSec = render::frameTime(p.target_sec);
  std::vector<std::string> args = {"-y"};
  if (p.mix_original) append(args, {"-ss", sec(p.start_sec), "-t", sec(p.picture_sec), "-i", p.raw_video});
  // FFmpeg numbers inputs in the order given, so the voice is input 1 only when the recording was
  // added before it.
  const int voiceInput = p.mix_original ? 1 : 0;
  if (!p.voice.empty()) {
    append(args, {"-i", p.voice});
    const std::string voice = dubVoiceChain(p.tempo, soundSec);
    if (p.mix_original) {
      // normalize=0 stops amix from scaling its inputs down, so the voice keeps its level and the
      // original plays at exactly the chosen volume.
      append(args, {"-filter_complex",
                    fmt::sprintf("[0:a]volume=%.3f,apad=whole_dur=%.3f[orig];[1:a]%s[dub];"
                                 "[orig][dub]amix=inputs=2:duration=longest:normalize=0[aout]",
                                 p.original_volume, soundSec, voice),
                    "-map", "[aout]"});
    } else {
      append(args, {"-map", fmt::sprintf("%d:a:0", voiceInput), "-af", voice});
    }
  } else if (p.mix_original) {
    append(args,
           {"-map", "0:a:0", "-af", fmt::sprintf("volume=%.3f,apad=whole_dur=%.3f", p.original_volume, soundSec)});
  } else {
    // This source never ends by itself; the -t below gives the silence its length.
    append(args, {"-f", "lavfi", "-i", "anullsrc=channel_layout=mono:sample_rate=24000", "-map", "0:a:0"});
  }
  // Six decimals, because frame times are seldom whole milliseconds: one frame at 30 fps is
  // 0.033333 s.
  append(args, {"-t", fmt::sprintf("%.6f", soundSec)});
  append(args, render::clipSoundArgs());
  args.push_back(p.sound_path);
  return args;
}

}  // namespace korvel::dubbing
