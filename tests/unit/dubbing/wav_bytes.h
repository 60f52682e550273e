// A silent mono 16-bit WAV of a given length, written without FFmpeg.
#pragma once

#include <cstdint>
#include <string>

namespace korvel::dubbing::testing {

// Builds the whole file in memory as a 44-byte header with little-endian numbers, followed by zero
// samples, which are silence in signed 16-bit audio.
inline std::string SilentWav(double seconds, uint32_t rate = 8000) {
  // The sample count is cut to a whole number before doubling, so data stays even: 0.5 s at 8000
  // gives 8000 bytes.
  const uint32_t data = static_cast<uint32_t>(seconds * rate) * 2;
  auto le32 = [](uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
  };
  auto le16 = [](uint16_t v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
  std::string wav = "RIFF" + le32(36 + data) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
                    le32(rate * 2) + le16(2) + le16(16) + "data" + le32(data);
  wav.append(data, '\0');
  return wav;
}

}  // namespace korvel::dubbing::testing
