// WAV files written without FFmpeg: PCM 16-bit mono silence of a given length.
#pragma once

#include <cstdint>
#include <string>

namespace korvel::testing {

// A PCM WAV of `samples` silent 16-bit mono samples at `rate` Hz.
inline std::string WavBytes(int rate, int samples) {
  auto le32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto le16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
  };
  const uint32_t data = static_cast<uint32_t>(samples) * 2;
  std::string w = "RIFF";
  le32(w, 36 + data);
  w += "WAVEfmt ";
  le32(w, 16);
  le16(w, 1);
  le16(w, 1);
  le32(w, static_cast<uint32_t>(rate));
  le32(w, static_cast<uint32_t>(rate) * 2);
  le16(w, 2);
  le16(w, 16);
  w += "data";
  le32(w, data);
  w.append(data, '\0');
  return w;
}

// A silent WAV of `seconds` (the samples that fit, rounded down) at `rate` Hz.
inline std::string SilentWav(double seconds, uint32_t rate = 8000) {
  return WavBytes(static_cast<int>(rate), static_cast<int>(static_cast<uint32_t>(seconds * rate)));
}

}  // namespace korvel::testing
