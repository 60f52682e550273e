/*
 * Builds the ffmpeg arguments for one step's sound and runs nothing. The sound comes from the
 * voice, the recording or both mixed, and is generated silence when there is neither. Whichever
 * applies, the output is cut to one frame-aligned length and written to the plan's sound path.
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

// The tempo filter comes first, so padding counts sped-up time: a 6 s voice at 1.2 lasts 5 s and
// is then filled with silence up to targetSec. A tempo from 0.99 to 1.01 adds no filter.
std::string DubVoiceChain(double tempo, double targetSec) {
  std::string chain;
  if (tempo > 1.01 || tempo < 0.99) chain = BuildAtempoFilter(tempo) + ",";
  return chain + fmt::sprintf("apad=whole_dur=%.3f", targetSec);
}

std::vector<std::string> DubSoundArgs(const DubSoundPlan& p) {
  // The sound is cut to the picture's frames so the joined steps stay together.
  const double soundSec = render::FrameTime(p.target_sec);
  std::vector<std::string> args = {"-y"};
  const bool cut = !p.original_cut.empty();
  if (p.mix_original) {
    // These options precede -i, so they limit what is read. A 10 s range with 3 s cut must be read
    // for 10 s, or the cut filter would run short of its 7 s.
    append(args, {"-ss", sec(p.start_sec), "-t", sec(cut ? p.range_sec : p.picture_sec), "-i", p.raw_video});
  }
  const std::string origCut = cut ? p.original_cut + "," : "";
  const int voiceInput = p.mix_original ? 1 : 0;
  if (!p.voice.empty()) {
    append(args, {"-i", p.voice});
    const std::string voice = DubVoiceChain(p.tempo, soundSec);
    if (p.mix_original) {
      // normalize=0 keeps amix from lowering both inputs.
      append(args, {"-filter_complex",
                    fmt::sprintf("[0:a]%svolume=%.3f,apad=whole_dur=%.3f[orig];[1:a]%s[dub];"
                                 "[orig][dub]amix=inputs=2:duration=longest:normalize=0[aout]",
                                 origCut, p.original_volume, soundSec, voice),
                    "-map", "[aout]"});
    } else {
      append(args, {"-map", fmt::sprintf("%d:a:0", voiceInput), "-af", voice});
    }
  } else if (p.mix_original) {
    append(args, {"-map", "0:a:0", "-af",
                  fmt::sprintf("%svolume=%.3f,apad=whole_dur=%.3f", origCut, p.original_volume, soundSec)});
  } else {
    append(args, {"-f", "lavfi", "-i", "anullsrc=channel_layout=mono:sample_rate=24000", "-map", "0:a:0"});
  }
  // apad only lengthens, so this limit trims a longer voice and ends the otherwise endless silent
  // source.
  append(args, {"-t", fmt::sprintf("%.6f", soundSec)});
  append(args, render::ClipSoundArgs());
  args.push_back(p.sound_path);
  return args;
}

}  // namespace korvel::dubbing
