/*
 * Works out the narration percentage and fills in the upload detail text.
 */
#include "app/production_flows.h"

#include <fmt/printf.h>

namespace korvel::app {

int NarrationPercent(int index, int count) {
  // With no steps there is nothing to divide by.
  if (count <= 0) return 0;
  return static_cast<int>(static_cast<double>(index) * 100.0 / static_cast<double>(count));
}

std::string AnalysisUploadDetail(double proxySizeMB, double durationSec) {
  return fmt::sprintf(kAnalyzingDetailFmt, proxySizeMB, durationSec);
}

}  // namespace korvel::app
