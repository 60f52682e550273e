/*
 * Writes the FFmpeg filter graph that mixes narration, microphone and system sound for one step.
 * Each input present becomes a chain of its own with a labelled output, and two or more chains are
 * then summed into one. The function only builds text, and the caller needs the returned label to
 * pick up the result.
 */
#include "render/audio_mix.h"

#include <fmt/printf.h>

#include <vector>

#include "render/loudness.h"

namespace korvel::render {

AudioGraph BuildMultitrackAudioFilter(int voiceInput, int micInput, int systemInput, double durationSec,
                                      const AudioMixConfig& config, const MicCleanup& mic,
                                      const std::string& trackCut) {
  // A narration volume of 0 counts as unset and plays at full level. For the other two tracks 0 is
  // a real mute, and only a negative value takes the default.
  double voiceVol = config.narration_volume <= 0 ? 1.0 : config.narration_volume;
  double micVol = config.mic_volume < 0 ? 0.85 : config.mic_volume;
  double sysVol = config.system_volume < 0 ? 0.45 : config.system_volume;
  // A level outside 0.05 to 0.7 becomes 0.22. The default microphone volume is then 0.85 * 0.22 =
  // 0.187, written as 0.19.
  double duck = (config.ducking_level < 0.05 || config.ducking_level > 0.7) ? 0.22 : config.ducking_level;
  bool ducking = voiceInput >= 0 && config.auto_ducking;

  std::vector<std::string> parts;
  std::vector<std::string> labels;
  auto add = [&](int input, double volume, const char* label, bool track, const std::string& clean) {
    const std::string cut = track && !trackCut.empty() ? trackCut + "," : "";
    // apad only lengthens a track that is shorter than the step; a longer one is not cut here.
    parts.push_back(fmt::sprintf("[%d:a]%saresample=24000,%svolume=%.2f,apad=whole_dur=%.3f[%s]", input, cut, clean,
                                 volume, durationSec, label));
    labels.push_back(label);
  };
  // The microphone's noise is reduced before its gain, which would lift it.
  std::string micClean = mic.denoise ? std::string(kMicDenoiseFilter) + "," : "";
  if (mic.gain_db != 0) micClean += fmt::sprintf("volume=%.2fdB,", mic.gain_db);
  if (voiceInput >= 0) add(voiceInput, voiceVol, "a_narr", false, "");
  if (micInput >= 0) add(micInput, ducking ? micVol * duck : micVol, "a_mic", true, micClean);
  if (systemInput >= 0) add(systemInput, ducking ? sysVol * duck : sysVol, "a_sys", true, "");

  if (parts.empty()) return {};
  // A lone track goes out under its own label, with neither mixer nor limiter.
  if (parts.size() == 1) return {parts[0], labels[0]};
  std::string inputs;
  for (const auto& l : labels) inputs += "[" + l + "]";
  // normalize=0 stops amix from lowering each track by the number of inputs. The plain sum can
  // then pass full scale, so the limiter holds it at 0.95.
  parts.push_back(fmt::sprintf("%samix=inputs=%d:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]", inputs,
                               static_cast<int>(labels.size())));
  std::string graph;
  for (size_t i = 0; i < parts.size(); ++i) graph += (i ? ";" : "") + parts[i];
  return {graph, "a_mix"};
}

}  // namespace korvel::render
