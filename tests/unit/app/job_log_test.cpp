#include "app/job_log.h"

#include <gmock/gmock.h>

namespace korvel::app {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

TEST(LogJobCalls, OneLineAtStartAndOneAtTheEndOrError) {
  platform::MethodTable methods = {
      {"RenderSegmentedVideo", [](const base::Json&) -> base::Result<base::Json> { return base::Json("ok"); }},
      {"ConnectWithCode",
       [](const base::Json&) -> base::Result<base::Json> {
         return base::Error("código rechazado: {\"access_token\":\"abc\"}");
       }},
      {"GetStatus", [](const base::Json&) -> base::Result<base::Json> { return base::Json::object(); }},
  };
  std::vector<std::string> lines;
  LogJobCalls(methods, LoggedJobs(), [&](const std::string& l) { lines.push_back(l); });

  EXPECT_EQ(methods[0].handler(base::Json::array()).value(), base::Json("ok"));
  EXPECT_FALSE(methods[1].handler(base::Json::array({"KRV-SECRET-CODE", "http://x"})).ok());
  EXPECT_TRUE(methods[2].handler(base::Json::array()).ok());  // a status poll is not a job

  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "RenderSegmentedVideo: empieza");
  EXPECT_THAT(lines[1], MatchesRegex("RenderSegmentedVideo: termina \\([0-9]+\\.[0-9] s\\)"));
  EXPECT_EQ(lines[2], "ConnectWithCode: empieza");
  // The arguments (the code) never appear; the error text does.
  EXPECT_THAT(lines[3], MatchesRegex("ConnectWithCode: error \\([0-9.]+ s\\): código rechazado: .*"));
  for (const auto& l : lines) EXPECT_EQ(l.find("KRV-SECRET-CODE"), std::string::npos) << l;
}

}  // namespace
}  // namespace korvel::app
