/*
 * Reduces PCM samples to one peak per bucket: WaveformPeaks shares the frames out in order, and
 * sampleLevel decodes each sample by its width. The format is expected to be one ReadWavPcm
 * accepts, as any width other than 8, 16 or 24 bits is read as four bytes.
 */
#include "media/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace korvel::media {
namespace {

// One sample as a fraction of full scale, its sign dropped.
double sampleLevel(const WavPcm& pcm, const unsigned char* p) {
  switch (pcm.bits) {
    case 8:
      // Silence sits at 128: 0 gives 1.0 and 255 gives 127/128.
      return std::abs(static_cast<int>(p[0]) - 128) / 128.0;
    case 16: {
      const auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
      return std::abs(static_cast<int>(v)) / 32768.0;
    }
    case 24: {
      int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
      // Extends the 24-bit sign: 0xFFFFFF becomes -1.
      if (v & 0x800000) v -= 0x1000000;
      return std::abs(v) / 8388608.0;
    }
    default: {
      const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
      if (pcm.is_float) {
        float f;
        std::memcpy(&f, &u, sizeof f);
        // NaN or infinity would come out of the caller's min as 1 and draw a false full-scale
        // peak.
        return std::isfinite(f) ? std::fabs(static_cast<double>(f)) : 0.0;
      }
      // Made double before the sign is dropped, because the most negative int32_t has no positive
      // counterpart.
      return std::fabs(static_cast<double>(static_cast<int32_t>(u))) / 2147483648.0;
    }
  }
}

}  // namespace

std::vector<double> WaveformPeaks(const WavPcm& pcm, int buckets) {
  buckets = std::clamp(buckets, kMinWaveformBuckets, kMaxWaveformBuckets);
  std::vector<double> peaks(static_cast<size_t>(buckets), 0.0);
  const size_t sampleBytes = static_cast<size_t>(pcm.bits / 8);
  const size_t frameBytes = sampleBytes * static_cast<size_t>(std::max(pcm.channels, 0));
  if (frameBytes == 0) return peaks;
  // The division drops an incomplete last frame, so the loop stays inside the data.
  const size_t frames = pcm.data.size() / frameBytes;
  const auto* bytes = reinterpret_cast<const unsigned char*>(pcm.data.data());
  for (size_t f = 0; f < frames; ++f) {
    // Frames are shared out evenly: bucket i holds frames [i*frames/b, (i+1)*frames/b).
    const size_t bucket = static_cast<size_t>((static_cast<uint64_t>(f) * static_cast<uint64_t>(buckets)) / frames);
    // With 10 frames and 4 buckets, frames 0 to 2 land in bucket 0, 3 and 4 in 1, 5 to 7 in 2, 8
    // and 9 in 3.
    double& peak = peaks[bucket];
    for (size_t c = 0; c < frameBytes; c += sampleBytes) {
      // Full scale is the top: the most negative integer reads a hair over 1.
      peak = std::max(peak, std::min(1.0, sampleLevel(pcm, bytes + f * frameBytes + c)));
    }
  }
  return peaks;
}

}  // namespace korvel::media
