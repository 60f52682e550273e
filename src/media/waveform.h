// media/waveform.h: the outline of a voice clip as the script editor draws it
// under a step: the loudest sample of each of a number of equal stretches, so
// silence (dead time) reads as a flat line.
#pragma once

#include <vector>

#include "media/wav.h"

namespace korvel::media {

// Buckets are kept within these bounds: one is the least that says anything,
// and more than a wide screen's pixels is wasted on the page.
inline constexpr int kMinWaveformBuckets = 1;
inline constexpr int kMaxWaveformBuckets = 4000;

// `buckets` (clamped to the bounds above) peaks from 0 (silence) to 1 (full
// scale), each the largest absolute sample of any channel in its stretch of
// frames; a stretch without frames (a clip shorter than the buckets) is 0.
std::vector<double> WaveformPeaks(const WavPcm& pcm, int buckets);

}  // namespace korvel::media
