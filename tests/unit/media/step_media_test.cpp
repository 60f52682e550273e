// The script editor's FFmpeg command lines and the waveform of a voice clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/step_media_args.h"
#include "media/wav.h"
#include "media/waveform.h"

namespace korvel::media {
namespace {

using Args = std::vector<std::string>;

TEST(ThumbnailStripArgs, TakesEvenPicturesOverTheRangeIntoOneRow) {
  const struct {
    const char* name;
    double start, end;
    int frames, width;
    const char* ss;
    const char* t;
    const char* filter;
  } cases[] = {
      {"plain", 2.5, 6.5, 8, 160, "2.500", "4.000", "fps=2.000000,scale=160:-2,tile=8x1"},
      {"frames and width clamped", 0, 10, 100, 4000, "0.000", "10.000", "fps=2.400000,scale=480:-2,tile=24x1"},
      {"at least one frame, 32 wide", 1, 2, 0, 1, "1.000", "1.000", "fps=1.000000,scale=32:-2,tile=1x1"},
      // A reversed or empty range is one frame's time from its start.
      {"reversed range", 5, 4, 1, 160, "5.000", "0.033", "fps=30.000000,scale=160:-2,tile=1x1"},
      {"negative start", -3, 1, 2, 160, "0.000", "1.000", "fps=2.000000,scale=160:-2,tile=2x1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThumbnailStripArgs("/p/raw capture.mp4", c.start, c.end, c.frames, c.width, "/t/strip.jpg"),
              (Args{"-y", "-ss", c.ss, "-t", c.t, "-i", "/p/raw capture.mp4", "-an", "-vf", c.filter, "-frames:v", "1",
                    "-q:v", "5", "/t/strip.jpg"}))
        << c.name;
  }
}

TEST(VoiceArgs, RecordAndReadAsMonoWav) {
  EXPECT_EQ(VoiceRecordingArgs("alsa_input.usb-mic", "/p/audio/seg_003.wav.rec"),
            (Args{"-y", "-f", "pulse", "-i", "alsa_input.usb-mic", "-ac", "1", "-ar", "24000", "-c:a", "pcm_s16le",
                  "-flush_packets", "1", "-f", "wav", "/p/audio/seg_003.wav.rec"}));
  EXPECT_EQ(WaveformWavArgs("/p/audio/seg_001.mp3", 8000, "/t/voice.wav"),
            (Args{"-y", "-i", "/p/audio/seg_001.mp3", "-vn", "-ac", "1", "-ar", "8000", "-c:a", "pcm_s16le", "-f",
                  "wav", "/t/voice.wav"}));
}

std::string le16(uint32_t v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string le32(uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }

// A WAV of `format` (1 PCM, 3 float, 0xFFFE extensible with `sub`) around `data`.
std::string wav(uint32_t format, int channels, int bits, const std::string& data, uint32_t sub = 1) {
  const uint32_t rate = 8000, block = static_cast<uint32_t>(channels * bits / 8);
  std::string fmt = le16(format) + le16(static_cast<uint32_t>(channels)) + le32(rate) + le32(rate * block) +
                    le16(block) + le16(static_cast<uint32_t>(bits));
  if (format == 0xFFFE)
    fmt += le16(22) + le16(static_cast<uint32_t>(bits)) + le32(0) + le16(sub) + std::string(14, 'x');
  const std::string chunks =
      "fmt " + le32(static_cast<uint32_t>(fmt.size())) + fmt + "data" + le32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string s16(const std::vector<int>& samples) {
  std::string out;
  for (int s : samples) out += le16(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(s))));
  return out;
}

std::string f32(const std::vector<float>& samples) {
  std::string out;
  for (float f : samples) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    out += le32(u);
  }
  return out;
}

std::vector<double> peaksOf(const std::string& bytes, int buckets) {
  auto pcm = ReadWavPcm(bytes);
  if (!pcm) return {-1};
  return WaveformPeaks(*pcm, buckets);
}

TEST(WaveformPeaks, LoudestSampleOfEachStretchInEveryFormat) {
  const struct {
    const char* name;
    std::string bytes;
    int buckets;
    std::vector<double> peaks;
  } cases[] = {
      // Silence then speech: the dead time reads as zeros.
      {"16-bit mono", wav(1, 1, 16, s16({0, 0, 0, 0, 16384, -32768, 8192, 0})), 4, {0, 0, 1, 0.25}},
      {"negative full scale is 1", wav(1, 1, 16, s16({-32768, 32767})), 1, {1}},
      // Both channels count: the right one is loud in the second stretch.
      {"16-bit stereo", wav(1, 2, 16, s16({16384, 0, 0, -8192})), 2, {0.5, 0.25}},
      {"8-bit unsigned", wav(1, 1, 8, std::string("\x80\x80\x00\xC0", 4)), 2, {0, 1}},
      {"24-bit", wav(1, 1, 24, std::string("\x00\x00\x40\x00\x00\xC0", 6)), 2, {0.5, 0.5}},
      // A float sample over full scale (clipped sound) is drawn at the top.
      {"32-bit float", wav(3, 1, 32, f32({0.25f, -0.75f, 2.0f})), 3, {0.25, 0.75, 1}},
      {"extensible PCM", wav(0xFFFE, 1, 16, s16({0, 16384})), 2, {0, 0.5}},
      // More buckets than frames: the stretches without a frame stay 0.
      {"fewer frames than buckets", wav(1, 1, 16, s16({16384, 16384})), 4, {0.5, 0, 0.5, 0}},
      {"buckets clamped to one", wav(1, 1, 16, s16({8192, 16384})), 0, {0.5}},
      // Another encoding or a broken file is not drawn.
      {"extensible of another kind", wav(0xFFFE, 1, 16, s16({0, 1}), 2), 2, {-1}},
      {"A-law", wav(6, 1, 8, "ab"), 2, {-1}},
      {"12-bit", wav(1, 1, 12, "ab"), 2, {-1}},
      {"not a WAV", "RIFX" + std::string(60, '\0'), 2, {-1}},
  };
  for (const auto& c : cases) EXPECT_EQ(peaksOf(c.bytes, c.buckets), c.peaks) << c.name;
}

TEST(WaveformPeaks, BucketsAreBoundedAndAHalfFrameIsDropped) {
  // 10 frames into 4000 buckets at most, however many are asked for.
  EXPECT_EQ(peaksOf(wav(1, 1, 16, s16(std::vector<int>(10, 100))), 1000000).size(), 4000u);
  // A stereo clip cut in the middle of a frame: the half frame is not read.
  std::string cut = wav(1, 2, 16, s16({16384, 16384}) + std::string("\xFF\x7F", 2));
  EXPECT_EQ(peaksOf(cut, 1), (std::vector<double>{0.5}));
}

}  // namespace
}  // namespace korvel::media
