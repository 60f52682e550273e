// The click count of the project list, streamed over "events.json": the same
// answer as decoding the whole log, for sound and damaged logs alike.
#include "app/project_summary.h"
#include "project/click_log.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::app {
namespace {

// What the list answered when it decoded the whole log.
int decodedCount(const std::string& text) {
  auto log = base::DecodeRecord<project::EventLog>(text);
  return log.ok() ? static_cast<int>(log->events.size()) : 0;
}

TEST(CountLoggedEvents, AnswersAsTheDecodedLogDoes) {
  std::string many = R"({"screen_width":1280,"screen_height":720,"fps":30,"events":[)";
  for (int i = 0; i < 1000; ++i)
    many += std::string(i ? "," : "") + R"({"t":)" + std::to_string(i) + R"(.25,"type":"click","x":3,"y":4})";
  many += "]}";
  const struct {
    std::string log;
    int count;
  } cases[] = {
      {R"({"screen_width":1920,"screen_height":1080,"fps":30,"events":[{"t":1},{"t":2},{"t":3}]})", 3},
      {many, 1000},
      {R"({"screen_width":1920,"screen_height":1080,"fps":30,"events":[]})", 0},
      {R"({})", 0},
      {R"({"events":null})", 0},
      {R"({"events":[null,{"t":1}]})", 2},  // a null entry is an empty event
      {R"({"events":[{"window_title":null,"x":null}]})", 1},
      {R"({"screen_width":-1,"fps":30.0,"events":[{"x":-5,"y":2.0,"t":7}]})", 1},
      {R"({"events":[{"type":"click","extra":{"deep":[1,{"t":"no"}]},"fps":"x"}],"meta":{"events":3}})", 1},
      {R"({"events":[{"t":"a","t":1}]})", 1},  // the last of a repeated field counts
      {R"({"events":5,"events":[{}]})", 1},
      {R"({"events":[{"t":1}],"events":[]})", 0},
      {R"({"events":[{"t":1}],"events":null})", 0},
      // Damaged logs: the whole log fails to decode, so no clicks.
      {R"({"events":[{"t":1},2]})", 0},
      {R"({"events":[[]]})", 0},
      {R"({"events":[{"t":"1"}]})", 0},
      {R"({"events":[{"t":true}]})", 0},
      {R"({"events":[{"x":1.5}]})", 0},
      {R"({"events":[{"type":3}]})", 0},
      {R"({"events":[{"button":{}}]})", 0},
      {R"({"events":[{"process_name":[]}]})", 0},
      {R"({"fps":"30","events":[{}]})", 0},
      {R"({"fps":29.97,"events":[{}]})", 0},
      {R"({"events":[{}],"screen_height":{}})", 0},
      {R"({"events":{"t":1}})", 0},
      {R"({"events":"[]"})", 0},
      {R"([{"t":1}])", 0},
      {R"(3)", 0},
      {R"("events")", 0},
      {R"(null)", 0},
      {R"({"events":[{"t":1}])", 0},  // cut short
      {R"({"events":[{"t":1}]} {})", 0},
      {"", 0},
      {"{\"events\":[{\"window_title\":\"\xff\"}]}", 0},  // not UTF-8
      {R"({broken)", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountLoggedEvents(c.log), c.count) << c.log.substr(0, 120);
    EXPECT_EQ(CountLoggedEvents(c.log), decodedCount(c.log)) << c.log.substr(0, 120);
  }
}

// A number beyond a double's range is no JSON number the log can hold.
// Decoding the whole log threw here (out of range, not a parse error) and took
// the whole listing with it; the count says no clicks.
TEST(CountLoggedEvents, ANumberOutOfRangeCountsNoClicks) {
  EXPECT_EQ(CountLoggedEvents(R"({"events":[{"t":1e400}]})"), 0);
  EXPECT_EQ(CountLoggedEvents(R"({"events":[{}],"fps":-1e999})"), 0);
}

}  // namespace
}  // namespace korvel::app
