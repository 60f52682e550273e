/*
 * Saves input events as JSON and loads them back, comparing the file's exact text on the way out
 * and the decoded fields on the way in. Saving fixes key order, indentation, number format and
 * file mode; loading is lenient about missing and unknown keys, and hands over what it could read
 * even when it reports an error.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "project/click_log.h"
#include "support/test_support.h"

namespace korvel::project {
namespace {

TEST(EventLog, SavesTheDocumentedBytes) {
  testing::TempDir dir;
  const std::string path = dir.file("events.json");
  InputEvent click;
  click.t = 3.27;
  click.type = "click";
  click.x = 412;
  click.y = 233;
  click.button = "left";
  // The returned error converts to true when something went wrong, so ASSERT_FALSE means the save
  // succeeded.
  ASSERT_FALSE(SaveEventLog(path, 1920, 1080, 30, {click}));
  EXPECT_EQ(testing::ReadFileOrEmpty(path),
            "{\n"
            "  \"screen_width\": 1920,\n"
            "  \"screen_height\": 1080,\n"
            "  \"fps\": 30,\n"
            "  \"events\": [\n"
            "    {\n"
            "      \"t\": 3.27,\n"
            "      \"type\": \"click\",\n"
            "      \"x\": 412,\n"
            "      \"y\": 233,\n"
            "      \"button\": \"left\"\n"
            "    }\n"
            "  ]\n"
            "}");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(EventLog, NoEventsIsAnEmptyListAndWholeSecondsHaveNoPoint) {
  testing::TempDir dir;
  const std::string path = dir.file("events.json");
  ASSERT_FALSE(SaveEventLog(path, 0, 0, 30, {}));
  EXPECT_EQ(testing::ReadFileOrEmpty(path),
            "{\n  \"screen_width\": 0,\n  \"screen_height\": 0,\n  \"fps\": 30,\n  \"events\": []\n}");

  InputEvent edge;
  edge.t = 2;
  edge.type = "click";
  edge.y = 5;
  edge.button = "right";
  // This save goes to the same path and must replace the empty log, not add to it.
  ASSERT_FALSE(SaveEventLog(path, 800, 600, 30, {edge}));
  const std::string text = testing::ReadFileOrEmpty(path);
  // The comma belongs to the search: "2.0," would not match.
  EXPECT_NE(text.find("\"t\": 2,"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"x\""), std::string::npos) << text;  // 0 is left out
  auto back = LoadEventLog(path);
  ASSERT_TRUE(back.ok()) << back.error().text();
  ASSERT_EQ(back->events.size(), 1u);
  EXPECT_EQ(back->events[0].x, 0);
  EXPECT_EQ(back->events[0].y, 5);
  EXPECT_EQ(back->events[0].button, "right");
}

TEST(EventLog, LoadReadsMissingKeysAsZeroAndKeepsWhatDecoded) {
  testing::TempDir dir;
  const std::string path = dir.file("events.json");
  testing::WriteFile(path, R"({"fps": 25, "events": [{"t": 1.5, "extra": true}], "other": 1})");
  auto log = LoadEventLog(path);
  ASSERT_TRUE(log.ok()) << log.error().text();
  EXPECT_EQ(log->screen_width, 0);
  EXPECT_EQ(log->fps, 25);
  ASSERT_EQ(log->events.size(), 1u);
  EXPECT_DOUBLE_EQ(log->events[0].t, 1.5);
  EXPECT_EQ(log->events[0].type, "");

  // The wrong type stands between two good keys. The load fails, yet fps after it is still
  // decoded, so one bad field does not stop the reading of the rest.
  testing::WriteFile(path, R"({"screen_width": 640, "screen_height": "tall", "fps": 30})");
  auto bad = LoadEventLog(path);
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad->screen_width, 640);
  EXPECT_EQ(bad->fps, 30);

  auto missing = LoadEventLog(dir.file("none.json"));
  EXPECT_FALSE(missing.ok());
  // A file that cannot be read gives a log of zeros: fps is 0, not the usual 30.
  EXPECT_EQ(missing->fps, 0);
  EXPECT_TRUE(missing->events.empty());
}

}  // namespace
}  // namespace korvel::project
