// Clean sound as a loudness meter reads the finished video: the whole mix at
// -16 LUFS integrated (± 1) and below -1.5 dBTP, whether the voices came
// quiet or loud and peaky, with and without the recording's microphone. The
// meter is FFmpeg's ebur128 over the final MP4's sound.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/context.h"
#include "base/files.h"
#include "project/files.h"
#include "render/assembler.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;

// A voice-like clip: a tone whose level swells and falls three times a second.
void makeVoice(const std::string& path, double seconds, double amplitude) {
  testing::RunFFmpeg({"-y", "-f", "lavfi", "-i",
                      fmt::format("aevalsrc='{}*sin(2*PI*3*t)*sin(2*PI*220*t)+{}*0.3*sin(2*PI*1760*t)':s=24000:d={}",
                                  amplitude, amplitude, seconds),
                      "-c:a", "pcm_s16le", path});
}

TEST(LoudnessRender, TheFinalMixMeetsTheTargetForQuietAndLoudVoicesWithAndWithoutTheMicrophone) {
  const struct {
    const char* what;
    double voice1, voice2;  // amplitudes of the two steps' voices
    bool mic;
  } cases[] = {
      {"quiet voices", 0.03, 0.05, false},
      {"one loud, peaky voice", 0.95, 0.08, false},
      {"quiet voices over a noisy microphone", 0.04, 0.04, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    ASSERT_FALSE(base::MkdirAll(dir.file("audio")));
    testing::MakeTestVideo(dir.file("raw_capture.mp4"), 8, 160, 90);
    makeVoice(dir.file("audio/seg_001.wav"), 3.5, c.voice1);
    makeVoice(dir.file("audio/seg_002.wav"), 3.5, c.voice2);
    AssembleRequest req;
    req.project_dir = dir.path();
    req.raw_video_path = dir.file("raw_capture.mp4");
    for (int i = 0; i < 2; ++i) {
      SegmentInput s;
      s.id = i + 1;
      s.start_sec = 4.0 * i;
      s.end_sec = 4.0 * i + 4;
      s.audio_path = dir.file(fmt::format("audio/seg_00{}.wav", i + 1));
      req.segments.push_back(s);
    }
    if (c.mic) {
      // Hiss with a quiet tone, far below the target.
      testing::RunFFmpeg({"-y", "-f", "lavfi", "-i",
                          "aevalsrc='0.01*sin(2*PI*300*t)+0.004*(random(0)-0.5)':s=48000:d=8", "-c:a", "aac",
                          dir.file(project::kMicTrackFile)});
      AudioMixConfig mix;
      mix.enabled = true;
      mix.include_mic = true;
      mix.mic_volume = 0.85;
      req.audio_mix = mix;
    }
    req.clean_sound = CleanSoundConfig{true, c.mic};
    auto made = Assembler().AssembleSegments(base::Context::Background(), req);
    ASSERT_TRUE(made.ok()) << made.error().text();
    const check::Loudness m = check::MeasureLoudness(made->video_path);
    EXPECT_NEAR(m.integrated, -16, 1);
    EXPECT_LE(m.true_peak, -1.5);
    std::vector<std::string> expected = {};
    if (c.mic) expected = {"Audio Multipista", "Reducción de ruido"};
    expected.push_back("Sonido normalizado");
    EXPECT_EQ(made->applied_effects, expected);
  }
}

TEST(LoudnessRender, WithoutCleanSoundTheVoiceKeepsItsOwnLevelAndNoEffectIsNamed) {
  testing::TempDir dir;
  ASSERT_FALSE(base::MkdirAll(dir.file("audio")));
  testing::MakeTestVideo(dir.file("raw_capture.mp4"), 4, 160, 90);
  makeVoice(dir.file("audio/seg_001.wav"), 3.5, 0.03);
  AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = dir.file("raw_capture.mp4");
  SegmentInput s;
  s.id = 1;
  s.end_sec = 4;
  s.audio_path = dir.file("audio/seg_001.wav");
  req.segments.push_back(s);
  auto made = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_TRUE(made.ok()) << made.error().text();
  EXPECT_LT(check::MeasureLoudness(made->video_path).integrated, -25);
  EXPECT_TRUE(made->applied_effects.empty());
}

}  // namespace
}  // namespace korvel::render
