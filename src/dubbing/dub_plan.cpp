/*
 * Works out a dub's timing from voice lengths measured beforehand. PlanDub plans the steps one at
 * a time through PlanStep and lays them end to end, so a step starts where the output lengths
 * before it add up to. The remaining functions are independent rules: the tempo filter's text, the
 * sync mode in force and whether the recording's sound is mixed in.
 */
#include "dubbing/dub_plan.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "dubbing/texts.h"

namespace korvel::dubbing {

namespace {
constexpr double kVoiceSlack = 0.05;  // a voice this much longer is simply cut
constexpr double kFreezeMargin = 0.15;  // breathing room after a voice in freeze mode
constexpr double kFitFreezeMargin = 0.12;
}  // namespace

segPlan PlanStep(const DubSegment& seg, double voiceSec, const std::string& mode, double pictureSec) {
  segPlan p;
  p.seg = seg;
  // A negative pictureSec means none was given, so the segment's own range counts. The minimum
  // applies to both.
  p.visualDur = std::max(pictureSec >= 0 ? pictureSec : seg.end_sec - seg.start_sec, kMinPictureSec);
  p.audioDur = voiceSec;
  p.targetDur = p.visualDur;
  if (p.audioDur > p.visualDur + kVoiceSlack) {
    if (mode == kSyncFitSpeed) {
      p.speedAdjusted = true;
      const double ratio = p.audioDur / p.visualDur;
      // With a 10 s picture, a 12 s voice plays at 1.2 and the step stays 10 s. A 16.5 s voice
      // would need 1.65, so it plays at 1.32 for 12.5 s, the frame is held 2.62 s and the step
      // lasts 12.62 s.
      if (ratio <= kMaxTempo) {
        p.speedFactor = ratio;
      } else {
        p.speedFactor = kMaxTempo;
        p.freezeSec = p.audioDur / kMaxTempo - p.visualDur + kFitFreezeMargin;
        p.targetDur = p.visualDur + p.freezeSec;
      }
    } else {
      // The voice keeps its speed: 12 s over a 10 s picture holds the frame 2.15 s.
      p.freezeSec = p.audioDur - p.visualDur + kFreezeMargin;
      p.targetDur = p.visualDur + p.freezeSec;
    }
  }
  return p;
}

DubPlan PlanDub(const std::vector<DubSegment>& segments, const std::vector<double>& voiceSecs, const std::string& mode,
                const std::vector<double>& pictureSecs) {
  DubPlan plan;
  for (size_t i = 0; i < segments.size(); ++i) {
    // A step beyond the end of voiceSecs counts as unvoiced, and one beyond pictureSecs uses its
    // own range.
    segPlan p = PlanStep(segments[i], i < voiceSecs.size() ? voiceSecs[i] : 0, mode,
                         i < pictureSecs.size() ? pictureSecs[i] : -1);
    if (p.speedAdjusted) ++plan.speedAdjusted;
    plan.freezeSec += p.freezeSec;
    const std::string& text = p.seg.caption.empty() ? p.seg.narration : p.seg.caption;
    // Both times are read from totalSec before it advances. The text refers into p, so p is moved
    // into the plan only afterwards.
    plan.entries.push_back({static_cast<int>(i) + 1, plan.totalSec, plan.totalSec + p.targetDur, text, p.freezeSec});
    plan.totalSec += p.targetDur;
    plan.steps.push_back(std::move(p));
  }
  return plan;
}

std::string BuildAtempoFilter(double factor) {
  // The negated test also catches NaN. Infinity must stop here too, since halving it would never
  // end the loop below.
  if (!(factor > 0) || !std::isfinite(factor)) return "atempo=1.000";
  std::string chain;
  auto add = [&](const std::string& stage) { chain += (chain.empty() ? "" : ",") + stage; };
  // A factor of 5 gives 2.000, 2.000 and 1.250, whose product is 5 again; 0.3 gives 0.500 and
  // 0.600.
  while (factor > 2) {
    add("atempo=2.000");
    factor /= 2;
  }
  while (factor < 0.5) {
    add("atempo=0.500");
    factor *= 2;
  }
  add(fmt::sprintf("atempo=%.3f", factor));
  return chain;
}

std::string ResolveSyncMode(const std::string& requested, const std::string& stored) {
  if (requested == kSyncFreeze || requested == kSyncFitSpeed) return requested;
  if (!stored.empty()) return stored;
  return kSyncFitSpeed;
}

bool MixesOriginalAudio(bool requested, double volume, bool recordingHasSound) {
  return requested && volume > 0.005 && recordingHasSound;
}

std::string SyncModeLabel(const std::string& mode) { return mode == kSyncFreeze ? kSyncFreezeLabel : kSyncTempoLabel; }

}  // namespace korvel::dubbing
