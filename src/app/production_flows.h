// app/production_flows.h: the pieces of the main road (recording, analysis,
// narration, render, publication) that can be checked without a cloud, FFmpeg
// or a screen. Its texts are in app/texts.h.
#pragma once

#include <chrono>
#include <string>

#include "app/texts.h"

namespace korvel::app {

// A failed narration step is tried once more after this pause.
inline constexpr std::chrono::milliseconds kNarrationRetryPause{1500};

// The progress of narration step `index` (from 0) of `count`: index × 100 /
// count with the fraction dropped (0, 33, 66 for three steps).
int NarrationPercent(int index, int count);

// The detail of the analysis upload report: proxy size in MB and duration.
std::string AnalysisUploadDetail(double proxySizeMB, double durationSec);

}  // namespace korvel::app
