#include "base/log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvel::base {
namespace {

TEST(RedactSecrets, MasksTokensCookiesAndPasswords) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Authorization: Bearer abc.def-123", "Authorization: Bearer ***"},
      {"curl said: bearer eyJhbGciOi.x.y failed", "curl said: bearer *** failed"},
      {"Cookie: korvel_session=9f8e; other=1", "Cookie: ***"},
      {R"({"access_token":"tok\"en","tenant_url":"http://x"})", R"({"access_token":"***","tenant_url":"http://x"})"},
      {R"({"password": "hunter2"})", R"({"password": "***"})"},
      {"GET /?launch=0123abcd&x=1", "GET /?launch=***&x=1"},
      {"POST token=s3cret", "POST token=***"},
      {"render failed: ffmpeg exit 1 (No such file)", "render failed: ffmpeg exit 1 (No such file)"},
  };
  for (const auto& c : cases) EXPECT_EQ(RedactSecrets(c.in), c.out) << c.in;
}

TEST(FormatLogLine, StampsOneLineWithMillisecondsAndZone) {
  setenv("TZ", "UTC", 1);
  tzset();
  auto at = std::chrono::system_clock::from_time_t(1797625864) + std::chrono::milliseconds(7);
  EXPECT_EQ(FormatLogLine(at, "render: error\nline two\n"),
            "2026-12-18T20:31:04.007+00:00 korvel-studio: render: error | line two");
  EXPECT_EQ(FormatLogLine(at, "ConnectWithCode: error {\"token\":\"x\"}"),
            "2026-12-18T20:31:04.007+00:00 korvel-studio: ConnectWithCode: error {\"token\":\"***\"}");
}

TEST(TailOf, KeepsTheLastLinesWhole) {
  EXPECT_EQ(TailOf("short", 100), "short");
  std::string out = "frame=1\nframe=2\nError opening input\n";
  EXPECT_EQ(TailOf(out, 25), "…Error opening input\n");
  // A cut inside a multi-byte character moves to the next whole character.
  EXPECT_EQ(TailOf("ññññ", 3), "…ñ");
}

}  // namespace
}  // namespace korvel::base
