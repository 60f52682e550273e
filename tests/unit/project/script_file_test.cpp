// "script.json": read as stored (what the dubbing and the Autopilot use) and
// loaded with the narration clips re-attached (what the page gets).
#include <gtest/gtest.h>

#include "base/files.h"
#include "project/script_file.h"
#include "support/test_support.h"

namespace korvel::project {
namespace {

// The clip's name is derived from the step's id, padded to three digits: id 3 finds "seg_003.mp3".
// Plain reading leaves the path empty even though that clip exists, and returns the title with its
// spaces untouched.
TEST(ScriptFile, ReadKeepsTheStoredFieldsWhereLoadReattachesClips) {
  testing::TempDir dir;
  testing::WriteFile(dir.file("script.json"), R"({"title": " Alta ", "segments": [{"id": 3, "end_sec": 2}]})");
  testing::WriteFile(base::JoinPath(dir.path(), "audio", "seg_003.mp3"), "mp3 bytes");

  auto stored = ReadScript(dir.path());
  ASSERT_TRUE(stored.ok()) << stored.error().text();
  EXPECT_EQ(stored->title, " Alta ");
  ASSERT_EQ(stored->segments.size(), 1u);
  EXPECT_EQ(stored->segments[0].audio_path, "");

  auto loaded = LoadProjectScript(dir.path());
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  ASSERT_EQ(loaded->segments.size(), 1u);
  EXPECT_EQ(loaded->segments[0].audio_path, base::JoinPath(dir.path(), "audio", "seg_003.mp3"));
  EXPECT_EQ(loaded->segments[0].audio_dur_sec, 0) << "an MP3 clip is not measured";
}

// The script is compared through its JSON form, so the check covers the fields that are written
// out.
TEST(ScriptFile, SavedScriptReadsBackAndDamageIsAnError) {
  testing::TempDir dir;
  EXPECT_FALSE(ReadScript(dir.path()).ok()) << "no script yet";
  project::Script script;
  script.title = "Guion";
  script.segments.push_back(project::ScriptStep{});
  script.segments.back().id = 1;
  script.segments.back().narration = "Hola";
  // SaveScript returns something that tests true on failure, hence the inverted check.
  ASSERT_FALSE(SaveScript(dir.path(), script));
  auto back = ReadScript(dir.path());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->toJson(), script.toJson());

  // The object is never closed, so this is not valid JSON. Both ways of reading must report an
  // error instead of returning an empty script.
  testing::WriteFile(dir.file("script.json"), "{\"segments\": 3");
  EXPECT_FALSE(ReadScript(dir.path()).ok());
  EXPECT_FALSE(LoadProjectScript(dir.path()).ok());
}

}  // namespace
}  // namespace korvel::project
