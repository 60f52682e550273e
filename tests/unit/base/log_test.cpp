#include "base/log.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

namespace korvel::base {
namespace {

TEST(RedactSecrets, MasksTokensCookiesAndPasswords) {
  // The name in front of a secret stays and only its value is masked. A Cookie header is masked to
  // its end, the second cookie included, and the escaped quote in the access token does not end
  // the value early.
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
  // Makes the C library read TZ again, so the expected zone does not depend on the machine.
  tzset();
  auto at = std::chrono::system_clock::from_time_t(1797625864) + std::chrono::milliseconds(7);
  // The inner line break becomes " | " and the last one is dropped.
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
TEST(CommandForLog, QuotesWhatAShellWouldSplit) {
  EXPECT_EQ(CommandForLog("/usr/bin/ffmpeg",
                          {"-y", "-i", "/home/ana/Videos/mi clip.mp4", "-metadata", "title=it's", "out.mp4"}),
            "/usr/bin/ffmpeg -y -i '/home/ana/Videos/mi clip.mp4' -metadata 'title=it'\\''s' out.mp4");
  EXPECT_EQ(CommandForLog("ffmpeg", {""}), "ffmpeg ''");
}

TEST(LogFailedRun, OneLineForFFmpegWithTheCommandAndTheEndOfItsOutput) {
  ::testing::internal::CaptureStderr();
  LogFailedRun("/usr/bin/ffmpeg", {"-i", "missing.mp4"}, "ffmpeg terminó con el código 1",
               "ffmpeg version 5.1\nmissing.mp4: No such file or directory\n");
  LogFailedRun("/usr/bin/xdg-open", {"x"}, "exit 4", "");  // answered by its caller, not logged
  std::string err = ::testing::internal::GetCapturedStderr();
  // Compares the end only, since the line begins with the current time.
  EXPECT_THAT(err, ::testing::EndsWith(" korvel-studio: ffmpeg falló: /usr/bin/ffmpeg -i missing.mp4: ffmpeg terminó "
                                       "con el código 1 | salida: ffmpeg version 5.1 | missing.mp4: No such file or "
                                       "directory\n"));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

}  // namespace
}  // namespace korvel::base
