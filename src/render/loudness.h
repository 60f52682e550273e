// render/loudness.h: clean sound for online video. The joined sound of a
// render is measured once (EBU R128, FFmpeg's loudnorm) and then encoded
// with a constant gain to -16 LUFS integrated under a true peak of -2 dBTP
// (loudnorm's own limiter takes over only where a constant gain would clip),
// so the finished video measures -16 ± 1 LUFS and stays below -1.5 dBTP
// after the AAC encode. The microphone track is measured as a whole and
// brought to the same loudness before it is mixed, optionally with FFmpeg's
// noise reduction (afftdn). Builders pure; the runners short.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "render/work_folder.h"

namespace korvel::render {

inline constexpr double kLoudnessTarget = -16;  // LUFS integrated
inline constexpr double kTruePeakTarget = -2.0;  // dBTP before the encode: -1.5 after it
inline constexpr double kLoudnessRange = 11;  // LU
// The most a track is raised or lowered: a near-silent track stays quiet
// rather than have its noise lifted 40 dB.
inline constexpr double kMaxTrackGainDb = 24;
// The noise reduction of the microphone: 12 dB less noise, its floor tracked.
inline constexpr const char* kMicDenoiseFilter = "afftdn=nr=12:nf=-40:tn=1";

// The effect's name in a render's applied effects.
inline constexpr const char* kLoudnessEffect = "Sonido normalizado";

// What loudnorm's first pass measured.
struct LoudnessMeasure {
  double input_i = 0, input_tp = 0, input_lra = 0, input_thresh = 0, target_offset = 0;
  bool operator==(const LoudnessMeasure&) const = default;
};

// The first pass over `input` (its input options and path, e.g. {"-i",
// "mic.m4a"}): the first sound stream through loudnorm, nothing written.
std::vector<std::string> LoudnessMeasureArgs(const std::vector<std::string>& input);
// The measure in FFmpeg's log (the last JSON object loudnorm printed); none
// when there is none or the sound was silent (no finite loudness).
std::optional<LoudnessMeasure> ParseLoudnessMeasure(std::string_view log);
// The second pass: loudnorm with the measure, constant gain where it can,
// back at the clips' 24000 Hz.
std::string LoudnormFilter(const LoudnessMeasure& m);
// The gain that brings a measured track to the target, within kMaxTrackGainDb.
double TrackGainDb(const LoudnessMeasure& m);

// Runs the first pass; none when FFmpeg measured nothing.
std::optional<LoudnessMeasure> MeasureLoudness(const base::Context& ctx, const std::string& ffmpeg,
                                               const std::vector<std::string>& input);

// Joins the sounds listed in `soundList` into `output` (the render's one
// sound encode), normalised when `normalise` is set and the sound is not
// silent. Answers whether it was normalised.
base::Result<bool> JoinSound(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                             const std::string& soundList, const std::string& output, bool normalise);

}  // namespace korvel::render
