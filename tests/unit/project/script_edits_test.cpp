// The script's edits by step: what each edit makes of the step list, what it
// refuses, and that a refused edit changes nothing.
#include "project/script_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::project {
namespace {

// Times are seconds in the recording, not offsets into the step, so the second step of the fixture
// runs from 10 to 20 and edits to it name moments in that range.
ScriptStep step(int id, double start, double end, const std::string& narration = "", const std::string& caption = "") {
  ScriptStep s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.narration = narration;
  s.caption = caption;
  return s;
}

// Three steps of 10 s; the first is voiced.
Script threeSteps() {
  Script s;
  s.title = "Informe";
  s.segments = {step(1, 0, 10, "Abre el panel", "Panel"), step(2, 10, 20, "Crea el informe", "Crear"),
                step(3, 20, 30, "Guarda", "Guardar")};
  s.segments[0].audio_path = "/p/audio/seg_001.wav";
  s.segments[0].audio_dur_sec = 4;
  return s;
}

// `stepIndex` is the position in the list counted from 0, not the step's id: edit("delete", 1)
// takes out the step with id 2. The other fields keep their defaults, which the redaction test
// relies on when it leaves both times at 0.
ScriptEdit edit(const std::string& kind, int stepIndex) {
  ScriptEdit e;
  e.kind = kind;
  e.step = stepIndex;
  return e;
}

// "id[start-end]" for each step, with its cuts as "-(a,b)" and boxes as "#n".
std::string shape(const Script& s) {
  // Times come out as whole tenths of a second, so a cut from 12 to 15 s reads "-(120,150)". The
  // cast drops anything finer; a difference below a tenth would not show here.
  std::string out;
  for (const auto& st : s.segments) {
    if (!out.empty()) out += " ";
    out += std::to_string(st.id) + "[" + std::to_string(static_cast<int>(st.start_sec * 10)) + "-" +
           std::to_string(static_cast<int>(st.end_sec * 10)) + "]";
    for (const auto& c : st.cuts) {
      out += "-(" + std::to_string(static_cast<int>(c.start_sec * 10)) + "," +
             std::to_string(static_cast<int>(c.end_sec * 10)) + ")";
    }
    // Only the number of boxes is printed. Their position and size are checked in the test on
    // clamping.
    if (!st.redactions.empty()) out += "#" + std::to_string(st.redactions.size());
  }
  return out;
}

// A case runs its edits in order on a fresh copy of the three steps, so an index in a later edit
// refers to the list as the earlier edits left it.
TEST(ScriptEdits, EachKindMakesTheStepList) {
  auto cutEdit = [](int i, double a, double b) {
    ScriptEdit e = edit("cut", i);
    e.start_sec = a;
    e.end_sec = b;
    return e;
  };
  auto splitEdit = [](int i, double at) {
    ScriptEdit e = edit("split", i);
    e.at_sec = at;
    return e;
  };
  // `to` is the position the step has once the move is done: moving 0 to 2 in a list of three puts
  // it last.
  auto moveEdit = [](int i, int to) {
    ScriptEdit e = edit("move", i);
    e.to_step = to;
    return e;
  };
  // The box is given in fractions of the frame, not in pixels: it starts a tenth in from the left
  // and the top and spans a fifth of the width and height.
  auto redactEdit = [](int i, double a, double b) {
    ScriptEdit e = edit("redact", i);
    e.start_sec = a;
    e.end_sec = b;
    e.x = 0.1;
    e.y = 0.1;
    e.width = 0.2;
    e.height = 0.2;
    return e;
  };
  // Two results are worth tracing. Splitting 0-10 at 5 with a cut from 2 to 8 divides the cut at
  // the same point, into 2-5 and 5-8, and the new part gets id 4, one above the highest in use.
  // Merging after the middle step was deleted joins 0-10 and 20-30 into 0-30, with 10-20 added as
  // a cut; without it the deleted picture would come back.
  const struct {
    const char* name;
    std::vector<ScriptEdit> edits;
    std::string want;
  } cases[] = {
      {"cut inside a step", {cutEdit(1, 12, 15)}, "1[0-100] 2[100-200]-(120,150) 3[200-300]"},
      {"cut clamped to the step", {cutEdit(0, -5, 2)}, "1[0-100]-(0,20) 2[100-200] 3[200-300]"},
      {"overlapping cuts join", {cutEdit(0, 2, 4), cutEdit(0, 3, 6)}, "1[0-100]-(20,60) 2[100-200] 3[200-300]"},
      {"uncut gives the stretch back",
       {cutEdit(0, 2, 4), cutEdit(0, 6, 7),
        [] {
          // The index counts the step's own cuts from 0. Here it removes 2-4 and leaves 6-7.
          ScriptEdit e = edit("uncut", 0);
          e.index = 0;
          return e;
        }()},
       "1[0-100]-(60,70) 2[100-200] 3[200-300]"},
      {"split takes a new id", {splitEdit(1, 14)}, "1[0-100] 2[100-140] 4[140-200] 3[200-300]"},
      {"split shares the cuts",
       {cutEdit(0, 2, 8), splitEdit(0, 5)},
       "1[0-50]-(20,50) 4[50-100]-(50,80) 2[100-200] 3[200-300]"},
      {"merge joins neighbours", {edit("merge", 0)}, "1[0-200] 3[200-300]"},
      {"merge keeps the gap out", {edit("delete", 1), edit("merge", 0)}, "1[0-300]-(100,200)"},
      {"delete", {edit("delete", 1)}, "1[0-100] 3[200-300]"},
      {"move down", {moveEdit(0, 1)}, "2[100-200] 1[0-100] 3[200-300]"},
      {"move to the end", {moveEdit(0, 2)}, "2[100-200] 3[200-300] 1[0-100]"},
      {"move up", {moveEdit(2, 1)}, "1[0-100] 3[200-300] 2[100-200]"},
      {"redact and split keeps the box on both parts",
       {redactEdit(0, 2, 8), splitEdit(0, 5)},
       "1[0-50]#1 4[50-100]#1 2[100-200] 3[200-300]"},
      {"unredact",
       {redactEdit(0, 2, 8),
        [] {
          ScriptEdit e = edit("unredact", 0);
          e.index = 0;
          return e;
        }()},
       "1[0-100] 2[100-200] 3[200-300]"},
  };
  for (const auto& c : cases) {
    Script s = threeSteps();
    for (const auto& e : c.edits) {
      // The edit returns a new script beside the fault, so the result has to be assigned back
      // before the next edit can build on it.
      EditOutcome out = ApplyScriptEdit(s, e);
      // A refused edit ends the test at once, since the shape compared after the loop would mean
      // nothing with one edit missing.
      ASSERT_EQ(out.fault, EditFault::None) << c.name << ": " << e.kind;
      s = out.script;
    }
    EXPECT_EQ(shape(s), c.want) << c.name;
  }
}

// Texts are not divided by time. A split leaves the whole narration, caption and clip with the
// first part and starts the second one empty; a merge joins what both steps have.
TEST(ScriptEdits, SplitAndMergeShareTheTexts) {
  ScriptEdit split = edit("split", 0);
  split.at_sec = 6;
  Script s = ApplyScriptEdit(threeSteps(), split).script;
  // Has to be fatal: the checks below index the second part, which exists only if the split was
  // made.
  ASSERT_EQ(s.segments.size(), 4u);
  EXPECT_EQ(s.segments[0].narration, "Abre el panel");
  EXPECT_EQ(s.segments[0].caption, "Panel");
  EXPECT_EQ(s.segments[0].audio_path, "/p/audio/seg_001.wav") << "the first part keeps its voice";
  EXPECT_EQ(s.segments[1].narration, "");
  EXPECT_EQ(s.segments[1].caption, "");
  EXPECT_EQ(s.segments[1].audio_path, "");

  // A clip left by a deleted step 7 in the audio folder is no voice for a new step.
  EXPECT_EQ(ApplyScriptEdit(threeSteps(), split, 8).script.segments[1].id, 8);

  // Merging the voiced first part with its empty second keeps the voice;
  // merging two narrations needs a new one.
  Script back = ApplyScriptEdit(s, edit("merge", 0)).script;
  EXPECT_EQ(back.segments[0].narration, "Abre el panel");
  EXPECT_EQ(back.segments[0].audio_path, "/p/audio/seg_001.wav");
  // The parts 0-6 and 6-10 make up the original 0-10 again.
  EXPECT_EQ(back.segments[0].end_sec, 10);
  // Both steps have a narration here, so the texts are joined with a space. The first step's clip
  // speaks only half of the new text, which is why its path and its 4 s length are both cleared.
  Script both = ApplyScriptEdit(threeSteps(), edit("merge", 0)).script;
  EXPECT_EQ(both.segments[0].narration, "Abre el panel Crea el informe");
  EXPECT_EQ(both.segments[0].caption, "Panel Crear");
  EXPECT_EQ(both.segments[0].audio_path, "");
  EXPECT_EQ(both.segments[0].audio_dur_sec, 0);
}

TEST(ScriptEdits, RedactionsAreClampedToTheFrameAndTheStep) {
  ScriptEdit e = edit("redact", 1);
  e.x = 0.8;
  e.y = -0.1;
  e.width = 0.5;
  e.height = 0.3;
  Script s = ApplyScriptEdit(threeSteps(), e).script;
  ASSERT_EQ(s.segments[1].redactions.size(), 1u);
  const Redaction& r = s.segments[1].redactions[0];
  EXPECT_DOUBLE_EQ(r.start_sec, 10) << "0 and 0 cover the whole step";
  EXPECT_DOUBLE_EQ(r.end_sec, 20);
  EXPECT_DOUBLE_EQ(r.x, 0.8);
  EXPECT_DOUBLE_EQ(r.y, 0);
  // Compared with a tolerance because a difference such as 1 - 0.8 is not exactly 0.2 in floating
  // point.
  EXPECT_NEAR(r.width, 0.2, 1e-9);
  EXPECT_NEAR(r.height, 0.2, 1e-9);
}

TEST(ScriptEdits, RefusedEditsChangeNothing) {
  // Takes the edit by value, changes the copy and returns it, so a table row can set extra fields
  // in a single expression.
  auto with = [](ScriptEdit e, auto set) {
    set(e);
    return e;
  };
  // The refusals sit at the limits. Index 3 is one past the last step, and a merge at 2 has no
  // following step to join. A cut at 12-15 misses the step 0-10 entirely, while one at 0-9.9 fits
  // but would leave only 0.1 s of picture. A split is refused both 0.1 s after the start and
  // exactly on the end. A box starting at x = 1 has no width left inside the frame.
  const struct {
    ScriptEdit edit;
    EditFault fault;
  } cases[] = {
      {edit("trim", 0), EditFault::UnknownKind},
      {edit("cut", 3), EditFault::NoSuchStep},
      {edit("cut", -1), EditFault::NoSuchStep},
      {edit("merge", 2), EditFault::NoSuchStep},
      {with(edit("move", 0), [](ScriptEdit& e) { e.to_step = 3; }), EditFault::NoSuchTarget},
      {with(edit("uncut", 0), [](ScriptEdit& e) { e.index = 0; }), EditFault::NoSuchMark},
      {with(edit("unredact", 0), [](ScriptEdit& e) { e.index = -1; }), EditFault::NoSuchMark},
      {with(edit("cut", 0), [](ScriptEdit& e) { e.start_sec = 12, e.end_sec = 15; }), EditFault::EmptyRange},
      {with(edit("cut", 0), [](ScriptEdit& e) { e.start_sec = 0, e.end_sec = 9.9; }), EditFault::NoPictureLeft},
      {with(edit("split", 0), [](ScriptEdit& e) { e.at_sec = 0.1; }), EditFault::SplitOutside},
      {with(edit("split", 0), [](ScriptEdit& e) { e.at_sec = 10; }), EditFault::SplitOutside},
      {with(edit("redact", 0), [](ScriptEdit& e) { e.x = 1, e.width = 0.2, e.height = 0.2; }), EditFault::EmptyBox},
      {with(edit("redact", 0), [](ScriptEdit& e) { e.start_sec = 11, e.end_sec = 12, e.width = 0.2, e.height = 0.2; }),
       EditFault::EmptyRange},
  };
  for (const auto& c : cases) {
    EditOutcome out = ApplyScriptEdit(threeSteps(), c.edit);
    EXPECT_EQ(out.fault, c.fault) << c.edit.kind << " " << c.edit.step;
    // The whole script is compared, not just its shape, so a changed text or clip would show as
    // well.
    EXPECT_EQ(out.script, threeSteps()) << c.edit.kind;
  }

  // A script with a single step cannot lose it, so an edited script keeps at least one.
  Script one;
  one.segments = {step(1, 0, 5)};
  EXPECT_EQ(ApplyScriptEdit(one, edit("delete", 0)).fault, EditFault::LastStep);
  // Steps out of the recording's order cannot become one range.
  ScriptEdit moved = edit("move", 0);
  // After the move the list starts with 10-20 followed by 0-10. Merging looks at neighbours in the
  // list, and these two do not follow each other in time.
  moved.to_step = 1;
  Script swapped = ApplyScriptEdit(threeSteps(), moved).script;
  EXPECT_EQ(ApplyScriptEdit(swapped, edit("merge", 0)).fault, EditFault::NotAdjacent);
}

TEST(ScriptEdits, KeptPictureAndItsMoments) {
  ScriptStep s = step(1, 10, 20);
  // The cuts leave three stretches, 12 being where the first ends: 10-12, 14-16 and 17-20, that is
  // 2 + 2 + 3 = 7 s.
  s.cuts = {{12, 14}, {16, 17}};
  EXPECT_DOUBLE_EQ(KeptPictureSec(s.start_sec, s.end_sec, s.cuts), 7);
  // The cuts reach outside the range on both sides. Only 10-11 and 19-20 count, so 10 - 2 = 8 s
  // remain.
  EXPECT_DOUBLE_EQ(KeptPictureSec(10, 20, {{5, 11}, {19, 25}}), 8) << "only the part inside the range";
  // Maps a moment of the kept picture to the recording. 4.5 s uses up the first two stretches (4
  // s) and falls 0.5 s into the third, at 17.5. At exactly 2 s the answer is 14, the end of the
  // cut, not its start at 12. Moments past the 7 kept seconds stay at the step's end, 20.
  const struct {
    double picture, recording;
  } moments[] = {{0, 10}, {1.5, 11.5}, {2, 14}, {3, 15}, {4.5, 17.5}, {7, 20}, {9, 20}};
  for (const auto& m : moments) EXPECT_DOUBLE_EQ(RecordingMoment(s, m.picture), m.recording) << m.picture;
}

}  // namespace
}  // namespace korvel::project
