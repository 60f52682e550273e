/*
 * Walks the RIFF chunks to find the format and the sound bytes, then derives either the length in
 * seconds or a description of the samples. Both go through walkChunks, so they agree on which
 * bytes are sound. The results are views, so the bytes given to ReadWavPcm must outlive the WavPcm
 * it returns.
 */
#include "media/wav.h"

#include <cstdint>

#include "base/files.h"

namespace korvel::media {
namespace {

constexpr uint64_t kHeaderBytes = 44;
constexpr uint32_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

uint32_t readLE32(std::string_view b, uint64_t at) {
  // Without the step through unsigned char, a byte of 0x80 or more could turn negative and fill
  // the higher bits with ones.
  auto byte = [&](uint64_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

uint32_t readLE16(std::string_view b, uint64_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8);
}

// The last "fmt " chunk before "data" and the sound bytes of "data".
struct Chunks {
  std::string_view fmt;
  std::string_view data;
};

Chunks walkChunks(std::string_view b) {
  Chunks found;
  const uint64_t size = b.size();
  if (size <= kHeaderBytes || b.substr(0, 4) != "RIFF") return found;
  uint64_t o = 12;
  while (o + 8 <= size) {
    std::string_view id = b.substr(o, 4);
    uint64_t chunk = readLE32(b, o + 4);
    // Twelve bytes reach the end of the byte rate at offset 8, which MeasureWavBytes reads without
    // another check.
    if (id == "fmt " && chunk >= 12 && o + 20 <= size) {
      found.fmt = b.substr(o + 8, std::min<uint64_t>(chunk, size - o - 8));
    } else if (id == "data") {
      // A streamed header declares 0 (or too much): take what is there.
      uint64_t remaining = size - o - 8;
      found.data = b.substr(o + 8, (chunk == 0 || chunk > remaining) ? remaining : chunk);
      break;
    }
    // Chunks are padded to an even length: one of 5 bytes moves on 8 + 5 + 1 = 14. The 64-bit sum
    // cannot wrap on a huge declared size.
    o += 8 + chunk + (chunk % 2);
  }
  return found;
}

}  // namespace

double MeasureWavBytes(std::string_view b) {
  const Chunks c = walkChunks(b);
  if (c.fmt.empty() || c.data.empty()) return 0;
  const uint32_t byteRate = readLE32(c.fmt, 8);
  if (byteRate == 0) return 0;
  // 16-bit mono at 24000 Hz has a byte rate of 48000, so 120000 bytes last 2.5 s.
  return static_cast<double>(c.data.size()) / static_cast<double>(byteRate);
}

double MeasureWavDuration(const std::string& path) {
  auto data = base::ReadFile(path);
  if (!data.ok()) return 0;
  return MeasureWavBytes(data.value());
}

std::optional<WavPcm> ReadWavPcm(std::string_view bytes) {
  const Chunks c = walkChunks(bytes);
  if (c.fmt.size() < 16 || c.data.empty()) return std::nullopt;
  uint32_t format = readLE16(c.fmt, 0);
  // The extensible form names the real one in the first two bytes of its subformat.
  if (format == kFormatExtensible) {
    if (c.fmt.size() < 26) return std::nullopt;
    format = readLE16(c.fmt, 24);
  }
  WavPcm pcm;
  pcm.channels = static_cast<int>(readLE16(c.fmt, 2));
  pcm.sample_rate = static_cast<int>(readLE32(c.fmt, 4));
  pcm.bits = static_cast<int>(readLE16(c.fmt, 14));
  pcm.is_float = format == kFormatFloat;
  const bool intOk = format == kFormatPcm && (pcm.bits == 8 || pcm.bits == 16 || pcm.bits == 24 || pcm.bits == 32);
  const bool floatOk = pcm.is_float && pcm.bits == 32;
  // A rate too large for int turns negative in the cast above and is refused here too.
  if (!(intOk || floatOk) || pcm.channels <= 0 || pcm.sample_rate <= 0) return std::nullopt;
  pcm.data = c.data;
  return pcm;
}

}  // namespace korvel::media
