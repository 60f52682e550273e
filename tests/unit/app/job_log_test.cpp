/*
 * Checks the wrapper that logs long jobs: it replaces handlers in a method table in place, and a
 * call then writes one line when it starts and one when it ends or fails. The caller still gets
 * the handler's own answer. Methods outside the set of logged jobs stay silent.
 */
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
  // Must come before the calls below, since only handlers wrapped by then write lines.
  LogJobCalls(methods, LoggedJobs(), [&](const std::string& l) { lines.push_back(l); });

  EXPECT_EQ(methods[0].handler(base::Json::array()).value(), base::Json("ok"));
  EXPECT_FALSE(methods[1].handler(base::Json::array({"KRV-SECRET-CODE", "http://x"})).ok());
  EXPECT_TRUE(methods[2].handler(base::Json::array()).ok());  // a status poll is not a job

  // Two lines for each of the two jobs and none for GetStatus.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "RenderSegmentedVideo: empieza");
  EXPECT_THAT(lines[1], MatchesRegex("RenderSegmentedVideo: termina \\([0-9]+\\.[0-9] s\\)"));
  EXPECT_EQ(lines[2], "ConnectWithCode: empieza");
  // The arguments (the code) never appear; the error text does.
  EXPECT_THAT(lines[3], MatchesRegex("ConnectWithCode: error \\([0-9.]+ s\\): código rechazado: .*"));
  for (const auto& l : lines) EXPECT_EQ(l.find("KRV-SECRET-CODE"), std::string::npos) << l;
}

TEST(LogJobCalls, AnErrorsTechnicalDetailReachesTheLineButNotThePage) {
  platform::MethodTable methods = {
      {"PublishToKorvel", [](const base::Json&) -> base::Result<base::Json> {
         // The detail is attached to the inner error, so it has to survive the wrapping with %w to
         // reach the log.
         return base::Errorf("no se pudo publicar: %w",
                             base::Error("el servidor no responde").withDetail("POST http://127.0.0.1:9/x: refused"));
       }}};
  std::vector<std::string> lines;
  LogJobCalls(methods, LoggedJobs(), [&](const std::string& l) { lines.push_back(l); });
  auto answer = methods[0].handler(base::Json::array());
  // The page gets only the readable message; the log line adds the detail in square brackets.
  EXPECT_EQ(answer.error().text(), "no se pudo publicar: el servidor no responde");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[1], MatchesRegex("PublishToKorvel: error \\([0-9.]+ s\\): no se pudo publicar: el servidor no "
                                     "responde \\[POST http://127.0.0.1:9/x: refused\\]"));
}

}  // namespace
}  // namespace korvel::app
