// The script's edits on disk: each one saved at once, undone to the very bytes
// the script had, redone, and still there for a studio opened again.
#include "project/edit_history.h"

#include <gtest/gtest.h>

#include "api/records.h"
#include "base/files.h"
#include "base/json.h"
#include "project/script_file.h"
#include "support/test_support.h"

namespace korvel::project {
namespace {

std::string fixture() {
  auto text = base::ReadFile(std::string(KORVEL_SOURCE_DIR) + "/tests/unit/project/fixtures/unedited_script.json");
  EXPECT_TRUE(text.ok());
  return text.value();
}

std::string scriptText(const testing::TempDir& dir) { return base::ReadFile(dir.file("script.json")).value(); }

TEST(ScriptFile, AnUneditedScriptIsWrittenByteForByteAsBefore) {
  const std::string stored = fixture();
  testing::TempDir dir;
  testing::WriteFile(dir.file("script.json"), stored);
  auto script = ReadScript(dir.path());
  ASSERT_TRUE(script.ok()) << script.error().text();
  ASSERT_FALSE(SaveScript(dir.path(), script.value()));
  EXPECT_EQ(scriptText(dir), stored);
  // The cloud's record writes the same bytes: the new keys are only there when used.
  auto wire = base::DecodeRecord<api::ScriptResponse>(stored);
  ASSERT_TRUE(wire.ok());
  EXPECT_EQ(base::DumpJson(wire->toJson()), stored);
}

ScriptEdit edit(const std::string& kind, int step) {
  ScriptEdit e;
  e.kind = kind;
  e.step = step;
  return e;
}

TEST(EditHistory, EveryKindOfEditIsUndoneToTheSameBytesAndRedone) {
  ScriptEdit cut = edit("cut", 0);
  cut.start_sec = 1;
  cut.end_sec = 2;
  ScriptEdit split = edit("split", 1);
  split.at_sec = 7;
  ScriptEdit move = edit("move", 2);
  move.to_step = 0;
  ScriptEdit redact = edit("redact", 0);
  redact.x = 0.5;
  redact.width = 0.25;
  redact.height = 0.25;
  ScriptEdit uncut = edit("uncut", 0);
  ScriptEdit unredact = edit("unredact", 0);
  testing::TempDir dir;
  testing::WriteFile(dir.file("script.json"), fixture());
  // Each edit on top of the previous ones, so "uncut" and "unredact" have
  // something to remove.
  for (const ScriptEdit& e : {cut, uncut, split, edit("merge", 1), redact, unredact, move, edit("delete", 1)}) {
    const std::string before = scriptText(dir);
    auto made = EditStoredScript(dir.path(), e);
    ASSERT_TRUE(made.ok()) << made.error().text();
    ASSERT_EQ(made.value(), EditFault::None) << e.kind;
    const std::string after = scriptText(dir);
    ASSERT_NE(after, before) << e.kind << " is saved at once";

    ASSERT_TRUE(UndoStoredEdit(dir.path()).value()) << e.kind;
    EXPECT_EQ(scriptText(dir), before) << e.kind;
    ASSERT_TRUE(RedoStoredEdit(dir.path()).value()) << e.kind;
    EXPECT_EQ(scriptText(dir), after) << e.kind;
  }
  EXPECT_FALSE(RedoStoredEdit(dir.path()).value()) << "nothing undone";

  // All of it undone, as a studio opened again finds it: the fixture's bytes.
  EXPECT_EQ(ReadEditHistory(dir.path()).undo.size(), 8u);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(UndoStoredEdit(dir.path()).value());
  EXPECT_EQ(scriptText(dir), fixture());
  EXPECT_FALSE(UndoStoredEdit(dir.path()).value());
  EXPECT_EQ(scriptText(dir), fixture());
}

TEST(EditHistory, ARefusedEditAndANewEditAfterUndo) {
  testing::TempDir dir;
  testing::WriteFile(dir.file("script.json"), fixture());
  auto refused = EditStoredScript(dir.path(), edit("delete", 9));
  ASSERT_TRUE(refused.ok());
  EXPECT_EQ(refused.value(), EditFault::NoSuchStep);
  EXPECT_EQ(scriptText(dir), fixture());
  EXPECT_TRUE(ReadEditHistory(dir.path()).undo.empty());

  ASSERT_EQ(EditStoredScript(dir.path(), edit("delete", 0)).value(), EditFault::None);
  ASSERT_TRUE(UndoStoredEdit(dir.path()).value());
  ASSERT_EQ(EditStoredScript(dir.path(), edit("delete", 2)).value(), EditFault::None);
  EXPECT_TRUE(ReadEditHistory(dir.path()).redo.empty()) << "a new edit drops what was undone";

  // A save between the edit and its undo (the page's own) comes back with redo.
  Script saved = ReadScript(dir.path()).value();
  saved.title = "Otro título";
  ASSERT_FALSE(SaveScript(dir.path(), saved));
  const std::string savedText = scriptText(dir);
  ASSERT_TRUE(UndoStoredEdit(dir.path()).value());
  EXPECT_EQ(scriptText(dir), fixture());
  ASSERT_TRUE(RedoStoredEdit(dir.path()).value());
  EXPECT_EQ(scriptText(dir), savedText);
}

TEST(EditHistory, ANewStepNeverTakesALeftOverClip) {
  testing::TempDir dir;
  testing::WriteFile(dir.file("script.json"), fixture());
  testing::WriteFile(base::JoinPath(dir.path(), "audio", "seg_007.wav"), "clip of a deleted step");
  ScriptEdit split = edit("split", 2);
  split.at_sec = 11;
  ASSERT_EQ(EditStoredScript(dir.path(), split).value(), EditFault::None);
  auto loaded = LoadProjectScript(dir.path());
  ASSERT_EQ(loaded->segments.size(), 4u);
  EXPECT_EQ(loaded->segments[3].id, 8);
  EXPECT_EQ(loaded->segments[3].audio_path, "");
}

TEST(EditHistory, AMissingScriptIsAnError) {
  testing::TempDir dir;
  EXPECT_FALSE(EditStoredScript(dir.path(), edit("delete", 0)).ok());
  EXPECT_FALSE(UndoStoredEdit(dir.path()).value());
}

}  // namespace
}  // namespace korvel::project
