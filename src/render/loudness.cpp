/*
 * Measures a sound with FFmpeg's loudnorm, reads the JSON it prints, and turns the numbers into
 * either a second-pass filter or a single gain in dB. JoinSound runs the whole path for a list of
 * sounds: measure, build the filter, encode. A measurement that yields nothing does not stop the
 * join, which then gets an empty filter. Both passes use the same three targets, because the
 * measured offset holds only for the targets it was computed with.
 */
#include "render/loudness.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "base/process.h"
#include "media/ffmpeg_run.h"
#include "render/step_args.h"

namespace korvel::render {

namespace {

std::string measureFilter() {
  return fmt::sprintf("loudnorm=I=%.1f:TP=%.1f:LRA=%.1f:print_format=json", kLoudnessTarget, kTruePeakTarget,
                      kLoudnessRange);
}

// loudnorm prints its numbers as texts ("-23.54", "-inf").
std::optional<double> number(const base::Json& object, const char* key) {
  if (!object.contains(key)) return std::nullopt;
  const base::Json& v = object[key];
  double d = 0;
  if (v.is_string()) {
    try {
      d = std::stod(v.get<std::string>());
    } catch (...) {
      return std::nullopt;
    }
  } else if (v.is_number()) {
    d = v.get<double>();
  } else {
    return std::nullopt;
  }
  // std::stod accepts "-inf", so a silent track gets this far; without this test the infinity
  // would be written into the second pass's filter.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

}  // namespace

std::vector<std::string> LoudnessMeasureArgs(const std::vector<std::string>& input) {
  std::vector<std::string> args = {"-hide_banner", "-nostats", "-nostdin"};
  args.insert(args.end(), input.begin(), input.end());
  for (const char* a : {"-map", "0:a:0", "-af"}) args.emplace_back(a);
  args.push_back(measureFilter());
  for (const char* a : {"-f", "null", "-"}) args.emplace_back(a);
  return args;
}

std::optional<LoudnessMeasure> ParseLoudnessMeasure(std::string_view log) {
  // Searched from the end because other log text may come before the object. It is taken to be
  // flat: with a nested object, the last '{' would open the inner one.
  const size_t close = log.rfind('}');
  if (close == std::string_view::npos) return std::nullopt;
  const size_t open = log.rfind('{', close);
  if (open == std::string_view::npos) return std::nullopt;
  auto parsed = base::ParseJson(std::string(log.substr(open, close - open + 1)));
  if (!parsed.ok() || !parsed->is_object()) return std::nullopt;
  const base::Json& j = *parsed;
  auto i = number(j, "input_i"), tp = number(j, "input_tp"), lra = number(j, "input_lra");
  auto thresh = number(j, "input_thresh"), offset = number(j, "target_offset");
  if (!i || !tp || !lra || !thresh || !offset) return std::nullopt;
  return LoudnessMeasure{*i, *tp, *lra, *thresh, *offset};
}

std::string LoudnormFilter(const LoudnessMeasure& m) {
  return fmt::sprintf(
      "loudnorm=I=%.1f:TP=%.1f:LRA=%.1f:measured_I=%.2f:measured_TP=%.2f:measured_LRA=%.2f:measured_thresh=%.2f:"
      "offset=%.2f:linear=true:print_format=none,aresample=24000",
      kLoudnessTarget, kTruePeakTarget, kLoudnessRange, m.input_i, m.input_tp, m.input_lra, m.input_thresh,
      m.target_offset);
}

double TrackGainDb(const LoudnessMeasure& m) {
  // A track at -23.5 LUFS gets +7.5 dB; one at -50 would need +34 and gets +24.
  return std::clamp(kLoudnessTarget - m.input_i, -kMaxTrackGainDb, kMaxTrackGainDb);
}

std::optional<LoudnessMeasure> MeasureLoudness(const base::Context& ctx, const std::string& ffmpeg,
                                               const std::vector<std::string>& input) {
  auto run = base::RunCombined(ctx, ffmpeg, LoudnessMeasureArgs(input));
  if (!run.ok()) return std::nullopt;
  return ParseLoudnessMeasure(*run);
}

base::Result<bool> JoinSound(const base::Context& ctx, const std::string& ffmpeg, const WorkFolder& work,
                             const std::string& soundList, const std::string& output, bool normalise) {
  std::optional<LoudnessMeasure> measured;
  if (normalise) measured = MeasureLoudness(ctx, ffmpeg, {"-f", "concat", "-safe", "0", "-i", soundList});
  // MeasureLoudness answers none for a failed run whatever the cause, so cancellation is checked
  // here, before the encode starts.
  if (ctx.Done()) return ctx.Err();
  const std::string filter = measured ? LoudnormFilter(*measured) : "";
  RETURN_IF_ERROR(media::RunFFmpeg(ctx, ffmpeg, SoundJoinArgs(soundList, output, filter), work.parent()));
  return measured.has_value();
}

}  // namespace korvel::render
