/*
 * Pins down the FFmpeg arguments and filter strings of a two-pass loudness normalisation. The
 * first pass measures and its log is parsed into a LoudnessMeasure; that measure then feeds either
 * the second pass's loudnorm filter or one constant gain for a track. Strings are compared whole,
 * so a change in option order or in decimal places fails here.
 */
#include "render/loudness.h"

#include <gtest/gtest.h>

#include "render/audio_mix.h"
#include "render/step_args.h"

namespace korvel::render {
namespace {

using Args = std::vector<std::string>;

// The end of a first pass's log as FFmpeg 5.1 prints it.
constexpr const char* kLog = R"([Parsed_loudnorm_0 @ 0x55d0c8a3c2c0]
{
	"input_i" : "-31.47",
	"input_tp" : "-12.04",
	"input_lra" : "2.30",
	"input_thresh" : "-41.80",
	"output_i" : "-16.03",
	"output_tp" : "-2.00",
	"output_lra" : "1.90",
	"output_thresh" : "-26.34",
	"normalization_type" : "linear",
	"target_offset" : "0.03"
}
)";

TEST(Loudness, TheFirstPassReadsLoudnormsMeasure) {
  EXPECT_EQ(LoudnessMeasureArgs({"-i", "mic.m4a"}),
            (Args{"-hide_banner", "-nostats", "-nostdin", "-i", "mic.m4a", "-map", "0:a:0", "-af",
                  "loudnorm=I=-16.0:TP=-2.0:LRA=11.0:print_format=json", "-f", "null", "-"}));
  // The measure is found behind other log lines. Of the ten keys in kLog, the four input_* values
  // and target_offset are kept.
  const auto m = ParseLoudnessMeasure(std::string("size=N/A time=00:00:08.00\n") + kLog);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(*m, (LoudnessMeasure{-31.47, -12.04, 2.30, -41.80, 0.03}));
  // The gain is target minus input: -16 - (-31.47) = 15.47 dB, inside the 24 dB limit.
  EXPECT_DOUBLE_EQ(TrackGainDb(*m), 15.47);
}

TEST(Loudness, SilenceOrNoMeasureMeansNoNormalisation) {
  // "-inf" can convert to a floating-point number, so a successful conversion is not enough: the
  // value must be finite too.
  const std::string silent = R"({ "input_i" : "-inf", "input_tp" : "-inf", "input_lra" : "0.00",
    "input_thresh" : "-70.00", "target_offset" : "inf" })";
  EXPECT_FALSE(ParseLoudnessMeasure(silent).has_value());
  EXPECT_FALSE(ParseLoudnessMeasure("Error opening input").has_value());
  // A partial measure is refused whole, since the second pass needs all five values.
  EXPECT_FALSE(ParseLoudnessMeasure(R"({ "input_i" : "-20.0" })").has_value());
}

TEST(Loudness, TheSecondPassAppliesTheMeasureWithAConstantGain) {
  EXPECT_EQ(LoudnormFilter(LoudnessMeasure{-31.47, -12.04, 2.3, -41.8, 0.03}),
            "loudnorm=I=-16.0:TP=-2.0:LRA=11.0:measured_I=-31.47:measured_TP=-12.04:measured_LRA=2.30:"
            "measured_thresh=-41.80:offset=0.03:linear=true:print_format=none,aresample=24000");
  EXPECT_EQ(SoundJoinArgs("w/concat_sound.txt", "w/sound.m4a", "loudnorm=I=-16.0"),
            (Args{"-y", "-f", "concat", "-safe", "0", "-i", "w/concat_sound.txt", "-af", "loudnorm=I=-16.0", "-c:a",
                  "aac", "-ar", "24000", "-ac", "1", "-b:a", "128k", "w/sound.m4a"}));
}

TEST(Loudness, ATrackIsRaisedOrLoweredAtMostBy24Decibels) {
  // Past the limit the gain is clamped: -50 would need +34 and gets 24, while 20 would need -36
  // and gets -24.
  const struct { double input, gain; } cases[] = {{-16, 0}, {-10, -6}, {-50, 24}, {-5, -11}, {20, -24}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TrackGainDb({c.input, 0, 0, 0, 0}), c.gain) << c.input;
}

TEST(Loudness, TheMicrophoneIsDenoisedThenBroughtToTheTargetBeforeItsVolume) {
  AudioMixConfig c;
  c.auto_ducking = true;
  c.mic_volume = 0.85;
  // An index of -1 leaves that track out. Beside a narration, ducking takes the microphone from
  // 0.85 down to 0.19; alone, in the second call, it keeps 0.85 and needs neither amix nor
  // limiter.
  const AudioGraph g = BuildMultitrackAudioFilter(1, 2, -1, 5.15, c, MicCleanup{true, 15.47});
  EXPECT_EQ(g.graph,
            "[1:a]aresample=24000,volume=1.00,apad=whole_dur=5.150[a_narr];"
            "[2:a]aresample=24000,afftdn=nr=12:nf=-40:tn=1,volume=15.47dB,volume=0.19,apad=whole_dur=5.150[a_mic];"
            "[a_narr][a_mic]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]");
  // Without cleaning, the graph is the plain mix.
  EXPECT_EQ(BuildMultitrackAudioFilter(-1, 1, -1, 3, c, MicCleanup{}).graph,
            "[1:a]aresample=24000,volume=0.85,apad=whole_dur=3.000[a_mic]");
}

}  // namespace
}  // namespace korvel::render
