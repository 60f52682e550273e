#include "media/ffmpeg_run.h"

#include <re2/re2.h>

#include <cstdio>

#include "base/process.h"
#include "base/text.h"
#include "media/texts.h"

namespace korvel::media {
namespace {

// Lines FFmpeg ends many failures with; they never name the cause.
bool isGenericLine(std::string_view line) {
  static const char* const kGeneric[] = {"Conversion failed!", "Exiting normally, received signal",
                                         "Error opening output files: ", "Error while filtering: "};
  for (const char* g : kGeneric) {
    if (line == g || (std::string_view(g).back() == ' ' && base::StartsWith(line, g))) return true;
  }
  return false;
}

// "[mov,mp4 @ 0x5566aa] moov atom not found" → "[mov,mp4] moov atom not found".
std::string withoutAddresses(std::string line) {
  static const RE2 address(R"( @ 0x[0-9a-fA-F]+\])");
  RE2::GlobalReplace(&line, address, "]");
  return line;
}

}  // namespace

std::vector<std::string> QuietFFmpegArgs(const std::vector<std::string>& args) {
  std::vector<std::string> out = {"-hide_banner", "-loglevel", "error"};
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

std::string FfmpegFailureSummary(std::string_view log) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= log.size()) {
    size_t end = log.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = log.size();
    std::string line = base::TrimSpace(log.substr(pos, end - pos));
    if (!line.empty() && !isGenericLine(line)) lines.push_back(withoutAddresses(line));
    pos = end + 1;
  }
  if (lines.empty()) return "";
  const std::string kJoin = " · ";
  std::string summary = lines.back();
  if (summary.size() > kMaxFailureChars) {
    return base::TruncateRunes(summary, kMaxFailureChars - 1) + "…";
  }
  for (size_t i = lines.size() - 1; i-- > 0;) {
    // An FFmpeg error repeated for every frame is said once.
    if (summary.find(lines[i]) != std::string::npos) continue;
    if (lines[i].size() + kJoin.size() + summary.size() > kMaxFailureChars) break;
    summary = lines[i] + kJoin + summary;
  }
  return summary;
}

bool ReportsDiskFull(std::string_view log) { return log.find("No space left on device") != std::string_view::npos; }

base::Error FfmpegRunError(const base::Error& runError, std::string_view log, const std::string& outputFolder) {
  if (ReportsDiskFull(log)) {
    return base::Error(kErrDiskFullPrefix + outputFolder, runError.kind());
  }
  std::string summary = FfmpegFailureSummary(log);
  if (summary.empty()) return runError;
  return base::Error(runError.text() + " (" + summary + ")", runError.kind());
}

base::Error RunFFmpeg(const base::Context& ctx, const std::string& ffmpeg, const std::vector<std::string>& args,
                      const std::string& outputFolder) {
  auto run = base::RunCombined(ctx, ffmpeg, QuietFFmpegArgs(args));
  // FFmpeg 5.1 can end with status 0 after a failed write of a file's end
  // ("Error writing trailer ... No space left on device"): the file is cut.
  if (run.ok() && !ReportsDiskFull(*run)) return base::Error();
  if (run.ok()) return FfmpegRunError(base::Error("exit status 0"), *run, outputFolder);
  if (!run.error().isContextEnd()) {  // a cancel has nothing to diagnose
    std::fprintf(stderr, "KORVEL Studio: FFmpeg failed (%s) writing into %s:\n%s\n", run.error().text().c_str(),
                 outputFolder.c_str(), run->c_str());
  }
  return FfmpegRunError(run.error(), *run, outputFolder);
}

}  // namespace korvel::media
