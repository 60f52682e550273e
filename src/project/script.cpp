#include "project/script.h"

#include <algorithm>

namespace korvel::project {

double keptPictureSec(double startSec, double endSec, const std::vector<TimeCut>& cuts) {
  double kept = std::max(0.0, endSec - startSec);
  for (const TimeCut& c : cuts) {
    const double from = std::max(c.start_sec, startSec), to = std::min(c.end_sec, endSec);
    if (to > from) kept -= to - from;
  }
  return std::max(0.0, kept);
}

}  // namespace korvel::project
