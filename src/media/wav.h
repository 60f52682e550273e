// media/wav.h: WAV clips read straight from their RIFF chunks: their length,
// so narration clips are timed without starting FFmpeg, and their samples,
// for the waveform the script editor draws under each step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvel::media {

// Seconds of sound in the WAV at `path`; 0 when it cannot be measured.
double MeasureWavDuration(const std::string& path);
// The same measure on the file's bytes.
double MeasureWavBytes(std::string_view bytes);

// The samples of a WAV file: interleaved frames of `channels` samples, each
// `bits` wide, little-endian integers (8 bits unsigned, wider signed) or
// 32-bit floats. `data` points into the bytes given to ReadWavPcm.
struct WavPcm {
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;
  bool is_float = false;
  std::string_view data;
};

// The PCM samples of a WAV file (plain or extensible format); nothing for
// another encoding, a missing "fmt " or "data" chunk or a broken header.
std::optional<WavPcm> ReadWavPcm(std::string_view bytes);

}  // namespace korvel::media
