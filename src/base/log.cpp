/*
 * Builds diagnostics lines and writes them to standard error. `LogFailedRun` joins a quoted
 * command, the error and the tail of the output, and passes them to `LogLine`, which has
 * `FormatLogLine` add the time stamp, mask the text through `RedactSecrets` and flatten it to one
 * line. The one piece of state its callers share is the mutex around the write.
 */
#include "base/log.h"

#include <re2/re2.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

namespace korvel::base {

// The patterns are compiled once and run in order, each on the result of the one before:
// `token=abc&x=1` becomes `token=***&x=1`.
std::string RedactSecrets(std::string_view text) {
  // Each pattern keeps its first group (the name) and masks what follows.
  static const RE2 patterns[] = {
      RE2(R"re((?i)(authorization:\s*(?:bearer|basic)?\s*)[^\s,;"']+)re"),
      RE2(R"re((?i)(bearer\s+)[A-Za-z0-9._~+/=-]+)re"),
      RE2(R"re((?i)((?:set-)?cookie:\s*)[^\r\n]+)re"),
      RE2(R"re((?i)("(?:access_token|token|password|cookie|cookies|secret|code|pairing_code)"\s*:\s*")(?:[^"\\]|\\.)*)re"),
      RE2(R"re((?i)\b((?:access_token|token|password|launch|code|secret|korvel_session)=)[^\s&;"']+)re"),
  };
  std::string out(text);
  for (const RE2& re : patterns) RE2::GlobalReplace(&out, re, R"(\1***)");
  return out;
}

std::string FormatLogLine(std::chrono::system_clock::time_point at, std::string_view text) {
  using namespace std::chrono;
  std::time_t secs = system_clock::to_time_t(at);
  auto millis = duration_cast<milliseconds>(at.time_since_epoch()).count() % 1000;
  if (millis < 0) millis += 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &local);  // "+0100"
  std::string z = zone;
  // Turns "+0100" into "+01:00"; a zone of another length is left alone.
  if (z.size() == 5) z.insert(3, ":");
  // Masking must come before flattening: the cookie pattern runs to the end of its line, and would
  // swallow the following lines once they are joined.
  std::string body = RedactSecrets(text);
  std::string flat;
  flat.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '\r') continue;
    if (c == '\n') {
      // A final line break adds no separator, so "a\r\nb\n" gives "a | b".
      if (i + 1 < body.size()) flat += " | ";
      continue;
    }
    flat += c;
  }
  return fmt::format("{}.{:03d}{} korvel-studio: {}", stamp, static_cast<int>(millis), z, flat);
}

void LogLine(std::string_view text) {
  static std::mutex mu;
  // Formatted before the lock is taken, so threads wait for each other just during the write.
  std::string line = FormatLogLine(std::chrono::system_clock::now(), text) + "\n";
  std::lock_guard lock(mu);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string TailOf(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  size_t from = text.size() - max_bytes;
  size_t nl = text.find('\n', from);
  // Skips to the next line start if that drops less than a quarter of the tail: with 1500 bytes,
  // the break must be among the first 375. A break that ends the text is ignored, as nothing would
  // be left after it.
  if (nl != std::string_view::npos && nl + 1 < text.size() && nl - from < max_bytes / 4) from = nl + 1;
  // Never start inside a UTF-8 sequence.
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return "…" + std::string(text.substr(from));
}

std::string CommandForLog(const std::string& program, const std::vector<std::string>& args) {
  auto quote = [](const std::string& a) {
    // An empty argument is quoted too, so it shows as ''.
    if (!a.empty() && a.find_first_of(" \t'\"\\;|&$()<>*?") == std::string::npos) return a;
    std::string q = "'";
    // A single quote closes the string, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string line = quote(program);
  for (const auto& a : args) line += " " + quote(a);
  return line;
}

void LogFailedRun(const std::string& program, const std::vector<std::string>& args, const std::string& error,
                  const std::string& output) {
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
  std::string name = program.substr(program.find_last_of('/') + 1);
  if (name.rfind("ffmpeg", 0) != 0) return;
  LogLine(
      fmt::format("{} falló: {}: {} | salida: {}", name, CommandForLog(program, args), error, TailOf(output, 1500)));
}

}  // namespace korvel::base
