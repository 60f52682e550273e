// dubbing/dub_args.h: the sound of one dubbed step (the dubbed voice at its
// tempo, optionally the original sound under it, PCM cut to the picture's
// frame time). The step's picture is the tutorial render's step clip
// (render/step_args.h), and the joins are the tutorial render's too (sounds
// encoded once, pictures copied), so every frame is encoded once.
#pragma once

#include <string>
#include <vector>

namespace korvel::dubbing {

struct DubSoundPlan {
  std::string raw_video;
  double start_sec = 0;  // in the recording
  double picture_sec = 0;  // stretch of the recording
  // The step's cut stretches, left out of the recording's sound
  // (render/step_edits.h); "" without cuts. The sound is then read over the
  // step's whole range.
  std::string original_cut;
  double range_sec = 0;  // the step's whole range, with its cuts
  double target_sec = 0;  // output length
  double tempo = 1;
  std::string voice;  // "" without a voice clip on disk
  bool mix_original = false;
  double original_volume = 0;
  std::string sound_path;  // the sound (WAV)
  bool operator==(const DubSoundPlan&) const = default;
};

std::string DubVoiceChain(double tempo, double targetSec);
// The step's sound (the voice, the original under it, or silence), cut to the
// picture's frames.
std::vector<std::string> DubSoundArgs(const DubSoundPlan& plan);

}  // namespace korvel::dubbing
