// base/log.h: diagnostics lines on standard error, one per job start, end or
// error, each with a time stamp, so that a user can attach them to a bug
// report (the journal keeps them when the studio starts from the desktop).
// There is no log file. Secrets never reach a line: access tokens, bearer
// headers, cookies, passwords and launch codes are masked first.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::base {

// `text` with every secret replaced by "***" (the name before it is kept).
std::string RedactSecrets(std::string_view text);

// "2026-12-18T20:31:04.512+00:00 korvel-studio: " + the redacted text, one line
// (line breaks inside `text` become " | ").
std::string FormatLogLine(std::chrono::system_clock::time_point at, std::string_view text);

// Writes one formatted line on standard error (lines of several threads never mix).
void LogLine(std::string_view text);

// The last `max_bytes` of `text`, cut at a line start when one is near, so an
// FFmpeg output keeps its final (telling) lines.
std::string TailOf(std::string_view text, size_t max_bytes);

// The command as a user would type it, for a diagnostics line: arguments
// with spaces or quotes are single-quoted ("ffmpeg -i 'my video.mp4'").
std::string CommandForLog(const std::string& program, const std::vector<std::string>& args);

// One line for a failed program run: the command, the error and the last
// lines of what it printed. Only FFmpeg's are written: other programs' failures
// (a probe, xdg-open) are answered by their callers.
void LogFailedRun(const std::string& program, const std::vector<std::string>& args, const std::string& error,
                  const std::string& output);

}  // namespace korvel::base
