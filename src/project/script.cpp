/*
 * Relates a step's range of the recording to the shorter picture left once its cuts are taken out,
 * and gathers the steps' redaction boxes.
 */
#include "project/script.h"

#include <algorithm>

namespace korvel::project {

double KeptPictureSec(double startSec, double endSec, const std::vector<TimeCut>& cuts) {
  double kept = std::max(0.0, endSec - startSec);
  // The cuts must not overlap each other: a shared part would be subtracted twice.
  for (const TimeCut& c : cuts) {
    const double from = std::max(c.start_sec, startSec), to = std::min(c.end_sec, endSec);
    if (to > from) kept -= to - from;
  }
  return std::max(0.0, kept);
}

double RecordingMoment(const ScriptStep& step, double pictureSec) {
  double t = step.start_sec + std::max(0.0, pictureSec);
  // Cuts are in order: each one that starts before the moment pushes it on.
  std::vector<TimeCut> cuts = step.cuts;
  std::sort(cuts.begin(), cuts.end(), [](const TimeCut& a, const TimeCut& b) { return a.start_sec < b.start_sec; });
  for (const TimeCut& c : cuts) {
    // With a step at 10..20 and a cut 12..14, 3 s into the picture gives 13, pushed on to 15.
    if (c.start_sec > t || c.end_sec <= step.start_sec) continue;
    t += c.end_sec - std::max(c.start_sec, step.start_sec);
  }
  return std::min(t, std::max(step.start_sec, step.end_sec));
}

std::vector<Redaction> AllRedactions(const Script& script) {
  std::vector<Redaction> all;
  for (const auto& s : script.segments) all.insert(all.end(), s.redactions.begin(), s.redactions.end());
  return all;
}

}  // namespace korvel::project
