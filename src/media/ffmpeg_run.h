// media/ffmpeg_run.h: running FFmpeg for a file it writes, with an error a user
// can read. FFmpeg is told to print errors only, and a failed run is reported
// by its last meaningful lines (at most ~300 characters) instead of its whole
// log; a full disk reads as such, with the folder. The full log still goes to
// standard error, where the studio's diagnostics are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace korvel::media {

inline constexpr size_t kMaxFailureChars = 300;

// `args` after "-hide_banner" "-loglevel" "error".
std::vector<std::string> QuietFFmpegArgs(const std::vector<std::string>& args);

// The cause in one line: the last non-blank lines of `log` that fit in
// kMaxFailureChars, oldest first, joined by " · ", without FFmpeg's generic
// closing lines and object addresses; a single longer line is cut with "…".
// "" for a log without any meaningful line.
std::string FfmpegFailureSummary(std::string_view log);

// FFmpeg's words for a full disk.
bool ReportsDiskFull(std::string_view log);

// The error of a failed run: "no queda espacio en el disco en <folder>" when
// the log says so, else the run error with the summary in parentheses (none
// when the summary is empty). The run error's kind (cancel, deadline) is kept.
base::Error FfmpegRunError(const base::Error& runError, std::string_view log, const std::string& outputFolder);

// Runs FFmpeg quietly to its end. No error for exit status 0 (unless the log
// says the disk was full: FFmpeg may still exit 0 then); otherwise the error
// above, with the full log written to standard error.
base::Error RunFFmpeg(const base::Context& ctx, const std::string& ffmpeg, const std::vector<std::string>& args,
                      const std::string& outputFolder);

}  // namespace korvel::media
