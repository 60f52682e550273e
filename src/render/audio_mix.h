// render/audio_mix.h: the sound part of a step's filter graph when the
// recording's microphone and system tracks are mixed under the narration.
#pragma once

#include <string>

#include "render/effect_config.h"

namespace korvel::render {

struct AudioGraph {
  std::string graph;  // "" when there is no input
  std::string label;  // output label without brackets, "" when none
};

// How the microphone is cleaned before the mix: its noise reduced (afftdn)
// and a gain in dB that brings the whole track to the render's loudness.
struct MicCleanup {
  bool denoise = false;
  double gain_db = 0;
  bool operator==(const MicCleanup&) const = default;
};

// Input numbers of -1 mean the input is absent. The microphone and system
// sound are ducked only when a voice is present.
// `trackCut` (render/step_edits.h) leaves the step's cut stretches out of the
// microphone and system tracks, which play along with the recording.
AudioGraph BuildMultitrackAudioFilter(int voiceInput, int micInput, int systemInput, double durationSec,
                                      const AudioMixConfig& config, const MicCleanup& mic = {},
                                      const std::string& trackCut = "");

}  // namespace korvel::render
