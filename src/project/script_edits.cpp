/*
 * Applies one edit to a copy of the script and reports success or the reason it was refused.
 * ApplyScriptEdit hands the copy to edit, which checks the kind, then the step, and passes control
 * to the handler for that kind. Cut, split and merge put their ranges through tidyCuts, which
 * keeps them sorted, apart and inside the step; KeptPictureSec relies on that to measure what is
 * left. Split, merge, delete and move shift positions in the list, so a position holds only for
 * the script it was taken from.
 */
#include "project/script_edits.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace korvel::project {

namespace {

bool hasStep(const Script& s, int i) { return i >= 0 && static_cast<size_t>(i) < s.segments.size(); }

// The cuts inside the step's range, in order, overlapping ones joined.
std::vector<TimeCut> tidyCuts(std::vector<TimeCut> cuts, double start, double end) {
  std::vector<TimeCut> in;
  for (TimeCut c : cuts) {
    c.start_sec = std::max(c.start_sec, start);
    c.end_sec = std::min(c.end_sec, end);
    if (c.end_sec > c.start_sec) in.push_back(c);
  }
  std::sort(in.begin(), in.end(), [](const TimeCut& a, const TimeCut& b) { return a.start_sec < b.start_sec; });
  std::vector<TimeCut> out;
  for (const TimeCut& c : in) {
    // Ranges that merely touch are joined too: 2..4 and 4..5 become 2..5. The larger end is kept
    // because a later cut may lie wholly inside an earlier one.
    if (!out.empty() && c.start_sec <= out.back().end_sec) {
      out.back().end_sec = std::max(out.back().end_sec, c.end_sec);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The boxes that still show inside the range, their times clamped to it.
std::vector<Redaction> boxesWithin(const std::vector<Redaction>& boxes, double start, double end) {
  std::vector<Redaction> out;
  for (Redaction r : boxes) {
    r.start_sec = std::max(r.start_sec, start);
    r.end_sec = std::min(r.end_sec, end);
    if (r.end_sec > r.start_sec) out.push_back(r);
  }
  return out;
}

int nextId(const Script& s, int firstFreeId) {
  int id = std::max(firstFreeId, 1);
  // Ids 1 and 4 give 5, or 9 when firstFreeId is 9.
  for (const auto& step : s.segments) id = std::max(id, step.id + 1);
  return id;
}

std::string joinTexts(const std::string& a, const std::string& b) {
  const std::string x = base::TrimSpace(a), y = base::TrimSpace(b);
  if (x.empty()) return y;
  if (y.empty()) return x;
  return x + " " + y;
}

EditFault cut(ScriptStep& step, const ScriptEdit& e) {
  const double from = std::max(e.start_sec, step.start_sec), to = std::min(e.end_sec, step.end_sec);
  if (to <= from) return EditFault::EmptyRange;
  std::vector<TimeCut> cuts = step.cuts;
  cuts.push_back({from, to});
  cuts = tidyCuts(std::move(cuts), step.start_sec, step.end_sec);
  // Measured after joining, since overlaps would count twice: in a step 0..10, cuts 0..6 and
  // 5..9.9 become 0..9.9 and leave 0.1 s, too little. The step is not written until this passes.
  if (KeptPictureSec(step.start_sec, step.end_sec, cuts) < kMinStepPictureSec) return EditFault::NoPictureLeft;
  step.cuts = std::move(cuts);
  return EditFault::None;
}

EditFault split(Script& s, int i, double at, int firstFreeId) {
  ScriptStep& first = s.segments[i];
  // This also refuses a moment outside the step, as one of the two parts then measures 0.
  if (KeptPictureSec(first.start_sec, at, first.cuts) < kMinStepPictureSec ||
      KeptPictureSec(at, first.end_sec, first.cuts) < kMinStepPictureSec) {
    return EditFault::SplitOutside;
  }
  // The narration, caption, voice and highlight stay with the first part; the second starts
  // without them.
  ScriptStep second;
  second.id = nextId(s, firstFreeId);
  second.start_sec = at;
  second.end_sec = first.end_sec;
  // The second part is filled before the first is trimmed, because it needs the old end, cuts and
  // boxes. A cut across the split is shared out: 4..6 split at 5 leaves 4..5 and 5..6.
  second.cuts = tidyCuts(first.cuts, at, first.end_sec);
  second.redactions = boxesWithin(first.redactions, at, first.end_sec);
  first.end_sec = at;
  first.cuts = tidyCuts(first.cuts, first.start_sec, at);
  first.redactions = boxesWithin(first.redactions, first.start_sec, at);
  // Inserting may move the list's storage and leave `first` dangling, so it comes last.
  s.segments.insert(s.segments.begin() + i + 1, std::move(second));
  return EditFault::None;
}

EditFault merge(Script& s, int i) {
  if (!hasStep(s, i + 1)) return EditFault::NoSuchStep;
  ScriptStep& a = s.segments[i];
  ScriptStep b = s.segments[i + 1];
  if (b.start_sec < a.start_sec || b.end_sec < a.end_sec) return EditFault::NotAdjacent;
  std::vector<TimeCut> cuts = a.cuts;
  cuts.insert(cuts.end(), b.cuts.begin(), b.cuts.end());
  // What lay between the two steps was never in the video: it stays out.
  if (b.start_sec > a.end_sec) cuts.push_back({a.end_sec, b.start_sec});
  // Both are read before the narrations are joined below, after which they could not be told
  // apart.
  const bool aSpeaks = !base::TrimSpace(a.narration).empty(), bSpeaks = !base::TrimSpace(b.narration).empty();
  // A voice still fits when it was the only narration of the two.
  if (aSpeaks && bSpeaks) {
    a.audio_path.clear();
    a.audio_dur_sec = 0;
  } else if (bSpeaks) {
    a.audio_path = b.audio_path;
    a.audio_dur_sec = b.audio_dur_sec;
  }
  a.narration = joinTexts(a.narration, b.narration);
  a.caption = joinTexts(a.caption, b.caption);
  if (!a.highlight_box) a.highlight_box = b.highlight_box;
  // The end moves only after the gap was taken from its old value, and before tidyCuts, which
  // would otherwise drop the cuts beyond it. Steps 0..5 and 8..12 become 0..12 with a cut 5..8.
  a.end_sec = b.end_sec;
  a.cuts = tidyCuts(std::move(cuts), a.start_sec, a.end_sec);
  a.redactions.insert(a.redactions.end(), b.redactions.begin(), b.redactions.end());
  s.segments.erase(s.segments.begin() + i + 1);
  return EditFault::None;
}

EditFault redact(ScriptStep& step, const ScriptEdit& e) {
  const bool whole = e.start_sec == 0 && e.end_sec == 0;
  Redaction r;
  r.start_sec = whole ? step.start_sec : std::max(e.start_sec, step.start_sec);
  r.end_sec = whole ? step.end_sec : std::min(e.end_sec, step.end_sec);
  if (r.end_sec <= r.start_sec) return EditFault::EmptyRange;
  // A side that runs off the frame stops at its edge; the others keep the
  // values the page sent.
  auto side = [](double at, double size, double& outAt, double& outSize) {
    outAt = std::clamp(at, 0.0, 1.0);
    // A start of -0.1 with size 0.3 becomes 0 with size 0.2. A side wholly off the frame comes out
    // as 0 and is refused as an empty box.
    outSize = at >= 0 && at + size <= 1 ? size : std::clamp(at + size, 0.0, 1.0) - outAt;
  };
  side(e.x, e.width, r.x, r.width);
  side(e.y, e.height, r.y, r.height);
  if (r.width <= 0 || r.height <= 0) return EditFault::EmptyBox;
  step.redactions.push_back(r);
  return EditFault::None;
}

template <class T>
EditFault removeAt(std::vector<T>& list, int index) {
  // The negative test must come first: cast to size_t, -1 would be a huge number.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return EditFault::NoSuchMark;
  list.erase(list.begin() + index);
  return EditFault::None;
}

EditFault edit(Script& s, const ScriptEdit& e, int firstFreeId) {
  const std::string& k = e.kind;
  // Checking the kind up front lets whatever falls through to the end of this method be a move.
  if (k != "cut" && k != "uncut" && k != "split" && k != "merge" && k != "delete" && k != "move" && k != "redact" &&
      k != "unredact") {
    return EditFault::UnknownKind;
  }
  if (!hasStep(s, e.step)) return EditFault::NoSuchStep;
  ScriptStep& step = s.segments[e.step];
  if (k == "cut") return cut(step, e);
  if (k == "uncut") return removeAt(step.cuts, e.index);
  if (k == "split") return split(s, e.step, e.at_sec, firstFreeId);
  if (k == "merge") return merge(s, e.step);
  if (k == "redact") return redact(step, e);
  if (k == "unredact") return removeAt(step.redactions, e.index);
  if (k == "delete") {
    if (s.segments.size() == 1) return EditFault::LastStep;
    s.segments.erase(s.segments.begin() + e.step);
    return EditFault::None;
  }
  // move
  if (!hasStep(s, e.to_step)) return EditFault::NoSuchTarget;
  // The target is a position in the finished list: moving step 0 to 2 in A, B, C gives B, C, A.
  // The step is taken out before erase, which shifts the later ones over its place; the last
  // position is then the end of the shortened list, still valid for insert.
  ScriptStep moved = std::move(step);
  s.segments.erase(s.segments.begin() + e.step);
  s.segments.insert(s.segments.begin() + e.to_step, std::move(moved));
  return EditFault::None;
}

}  // namespace

EditOutcome ApplyScriptEdit(Script script, const ScriptEdit& e, int firstFreeId) {
  EditOutcome out;
  out.script = script;
  out.fault = edit(out.script, e, firstFreeId);
  if (out.fault != EditFault::None) out.script = std::move(script);
  return out;
}

}  // namespace korvel::project
