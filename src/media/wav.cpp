/*
 * Walks the chunks of a WAV image in memory to find its byte rate and sound length, and divides
 * them to get seconds.
 */
#include "media/wav.h"

#include <cstdint>

#include "base/files.h"

namespace korvel::media {
namespace {

constexpr uint64_t kHeaderBytes = 44;

uint32_t readLE32(std::string_view b, uint64_t at) {
  auto byte = [&](uint64_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

}  // namespace

double MeasureWavBytes(std::string_view b) {
  const uint64_t size = b.size();
  if (size <= kHeaderBytes || b.substr(0, 4) != "RIFF") return 0;

  uint32_t byteRate = 0;
  uint64_t dataLen = 0;
  uint64_t o = 12;
  while (o + 8 <= size) {
    std::string_view id = b.substr(o, 4);
    uint64_t chunk = readLE32(b, o + 4);
    // The byte rate sits 8 bytes into the chunk's body, 16 from its start, so at least 12 body
    // bytes are needed.
    if (id == "fmt " && chunk >= 12 && o + 20 <= size) {
      byteRate = readLE32(b, o + 16);
    } else if (id == "data") {
      // A streamed header declares 0 (or too much): measure what is there.
      uint64_t remaining = size - o - 8;
      dataLen = (chunk == 0 || chunk > remaining) ? remaining : chunk;
      break;
    }
    // RIFF pads odd chunks to an even length: a 5-byte chunk advances 8 + 5 + 1 = 14.
    o += 8 + chunk + (chunk % 2);
  }
  if (byteRate == 0 || dataLen == 0) return 0;
  // 96000 data bytes at 48000 per second give 2.0.
  return static_cast<double>(dataLen) / static_cast<double>(byteRate);
}

double MeasureWavDuration(const std::string& path) {
  auto data = base::ReadFile(path);
  if (!data.ok()) return 0;
  return MeasureWavBytes(data.value());
}

}  // namespace korvel::media
