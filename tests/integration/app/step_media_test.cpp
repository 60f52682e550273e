// The script editor's view of a step with the real FFmpeg and a private
// PulseAudio: the thumbnail strip shows the step's own picture, the waveform
// shows where its voice is silent, and "Grabar mi voz" turns what the
// microphone hears into the step's clip.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "app/step_media_service.h"
#include "app/texts.h"
#include "base/files.h"
#include "cdp/base64.h"
#include "media/wav.h"
#include "project/files.h"
#include "project/script_file.h"
#include "support/env_guard.h"
#include "support/pulse_server.h"
#include "support/test_support.h"

namespace korvel::app {
namespace {

using testing::TempDir;
// The script and its steps as project/script_file.h writes them.
using Script = std::decay_t<decltype(project::ReadScript("").value())>;
using Step = decltype(Script::segments)::value_type;

Step stepOf(int id, double start, double end, const std::string& audio = "", double audioSec = 0) {
  Step s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.narration = "paso " + std::to_string(id);
  s.audio_path = audio;
  s.audio_dur_sec = audioSec;
  return s;
}

class StepMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("HOME", home_.path());
    project_ = home_.file("Videos/KORVEL Studio/2027-01-04_10-00-00");
    ASSERT_FALSE(base::MkdirAll(base::JoinPath(project_, project::kAudioFolder)));
    // Two seconds of red, then two of blue: each step has a colour of its own.
    testing::RunFFmpeg({"-f", "lavfi", "-i", "color=red:s=320x180:r=30:d=2", "-f", "lavfi", "-i",
                        "color=blue:s=320x180:r=30:d=2", "-filter_complex", "[0][1]concat=n=2:v=1:a=0", "-c:v",
                        "libx264", "-pix_fmt", "yuv420p", base::JoinPath(project_, project::kRawCaptureFile)});
  }

  void saveSteps(const std::vector<Step>& steps) {
    Script script;
    script.title = "Demo";
    script.segments = steps;
    ASSERT_FALSE(project::SaveScript(project_, script));
  }

  std::string clipPath(int id) { return base::JoinPath(project_, fmt::format("audio/seg_{:03d}.wav", id)); }

  TempDir home_;
  testing::EnvGuard env_;
  std::string project_;
  ServiceHost host_{AppEffects{}};
  StepMediaService media_{host_};
};

// The picture's colour at the middle of each tile of a strip: 'r', 'b' or '?'.
std::string tileColours(const std::string& jpeg, int tiles, int width, int height) {
  TempDir work;
  testing::WriteFile(work.file("strip.jpg"), jpeg);
  testing::RunFFmpeg({"-i", work.file("strip.jpg"), "-f", "rawvideo", "-pix_fmt", "rgb24", work.file("strip.rgb")});
  const std::string rgb = testing::ReadFileOrEmpty(work.file("strip.rgb"));
  if (rgb.size() != static_cast<size_t>(width * height * 3)) return "size " + std::to_string(rgb.size());
  std::string out;
  for (int t = 0; t < tiles; ++t) {
    const size_t at = (static_cast<size_t>(height / 2) * width + t * (width / tiles) + width / tiles / 2) * 3;
    const auto r = static_cast<unsigned char>(rgb[at]), b = static_cast<unsigned char>(rgb[at + 2]);
    out += r > 180 && b < 80 ? 'r' : (b > 180 && r < 80 ? 'b' : '?');
  }
  return out;
}

TEST_F(StepMediaTest, TheStripShowsTheStepsOwnPictureAcrossItsRange) {
  saveSteps({stepOf(1, 0, 2), stepOf(2, 2, 4)});
  const int width = kStepStripFrames * kStepStripFrameWidth, height = 90;  // 320x180 at 160 wide
  for (const auto& [step, colours] : {std::pair{1, "rrrrrrrr"}, std::pair{2, "bbbbbbbb"}}) {
    auto strip = media_.GetStepThumbnails(project_, step);
    ASSERT_TRUE(strip.ok()) << strip.error().text();
    EXPECT_EQ(strip->frames, kStepStripFrames);
    EXPECT_EQ(strip->start_sec, step == 1 ? 0 : 2);
    const std::string prefix = "data:image/jpeg;base64,";
    ASSERT_EQ(strip->image.rfind(prefix, 0), 0u);
    auto jpeg = cdp::DecodeBase64(std::string_view(strip->image).substr(prefix.size()));
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(tileColours(jpeg.value(), kStepStripFrames, width, height), colours) << "step " << step;
  }
  // A step the script does not have, and a folder outside the projects.
  EXPECT_EQ(media_.GetStepThumbnails(project_, 9).error().text(), "el paso #9 no existe en el guion");
  EXPECT_TRUE(media_.GetStepThumbnails(home_.path(), 1).error());
  // Nothing is left in the project folder.
  EXPECT_EQ(base::ListDir(project_), (std::vector<std::string>{"audio", "raw_capture.mp4", "script.json"}));
}

TEST_F(StepMediaTest, TheWaveformShowsTheVoiceAndItsSilence) {
  // One second of tone at half scale (sine is 1/8 high), one of silence: as a WAV and as an M4A clip.
  const std::string wav = clipPath(1), m4a = base::JoinPath(project_, "audio/seg_002.m4a");
  testing::RunFFmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=24000", "-af",
                      "volume=4,apad=pad_dur=1", "-ac", "1", "-c:a", "pcm_s16le", wav});
  testing::RunFFmpeg({"-i", wav, "-c:a", "aac", m4a});
  saveSteps({stepOf(1, 0, 2, wav, 2), stepOf(2, 2, 4, m4a, 2), stepOf(3, 0, 1)});
  for (int step : {1, 2}) {
    auto wave = media_.GetStepWaveform(project_, step, 10);
    ASSERT_TRUE(wave.ok()) << wave.error().text();
    EXPECT_NEAR(wave->duration_sec, 2.0, 0.1) << step;
    ASSERT_EQ(wave->peaks.size(), 10u);
    // The tone's half (about 0.5 high), then silence (the AAC coder's tail aside).
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(wave->peaks[i], 0.5, 0.1) << step << " bucket " << i;
    for (int i = 6; i < 10; ++i) EXPECT_LT(wave->peaks[i], 0.02) << step << " bucket " << i;
  }
  auto none = media_.GetStepWaveform(project_, 3, 10);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->peaks.empty());
  EXPECT_EQ(none->duration_sec, 0);
}

TEST_F(StepMediaTest, ARecordedVoiceBecomesTheStepsClip) {
  auto pulse = testing::PulseServer::Start();
  if (!pulse.ok()) GTEST_SKIP() << pulse.error().text();
  // The step had a synthesised voice: the recording replaces it once whole.
  testing::MakeTestWav(clipPath(1), 0.5);
  saveSteps({stepOf(1, 0, 2, clipPath(1), 0.5)});

  EXPECT_EQ(media_.StopStepVoiceRecording().error().text(), kErrVoiceRecordingNone);
  ASSERT_FALSE(media_.StartStepVoiceRecording(project_, 1, (*pulse)->monitor()));
  EXPECT_EQ(media_.StartStepVoiceRecording(project_, 1, (*pulse)->monitor()).text(), kErrVoiceRecordingBusy);
  // What the microphone hears while it records: a tone of one second.
  ASSERT_FALSE((*pulse)->Play(testing::TonePcm(1.0)));
  const std::string partial = clipPath(1) + ".rec";
  ASSERT_TRUE(testing::Eventually([&] { return media::MeasureWavDuration(partial) >= 1.5; }));
  EXPECT_NEAR(media::MeasureWavDuration(clipPath(1)), 0.5, 0.01);  // untouched while recording

  auto clip = media_.StopStepVoiceRecording();
  ASSERT_TRUE(clip.ok()) << clip.error().text();
  EXPECT_EQ(clip->id, 1);
  EXPECT_EQ(clip->format, "wav");
  EXPECT_EQ(clip->local_path, clipPath(1));
  EXPECT_GE(clip->duration_sec, 1.5);
  EXPECT_NEAR(media::MeasureWavDuration(clipPath(1)), clip->duration_sec, 0.01);
  EXPECT_FALSE(base::PathExists(partial));
  auto pcm = media::ReadWavPcm(testing::ReadFileOrEmpty(clipPath(1)));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->sample_rate, 24000);
  EXPECT_EQ(pcm->channels, 1);

  // The tone is in it: its loudest stretch is well above silence.
  auto wave = media_.GetStepWaveform(project_, 1, 20);
  ASSERT_TRUE(wave.ok()) << wave.error().text();
  EXPECT_GT(*std::max_element(wave->peaks.begin(), wave->peaks.end()), 0.2);
  // A step the script does not have records nothing.
  EXPECT_EQ(media_.StartStepVoiceRecording(project_, 7, (*pulse)->monitor()).text(),
            "el paso #7 no existe en el guion");
}

}  // namespace
}  // namespace korvel::app
