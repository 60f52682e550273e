#include "media/probe.h"

#include <re2/re2.h>

#include <charconv>

#include "base/files.h"
#include "base/process.h"
#include "media/texts.h"

namespace korvel::media {
namespace {

// Probes and the proxy run the bare name, resolved through PATH at start.
constexpr const char* kProgram = "ffmpeg";
constexpr int kMinSide = 64;

const RE2& durationPattern() {
  static const RE2 re(R"(Duration:\s*(\d+):(\d+):(\d+(?:\.\d+)?))");
  return re;
}

// One line only ('.' does not cross newlines): the first stream line naming
// "Video:", and on it the first size after a comma, so a hexadecimal codec tag
// after a slash ("avc1 / 0x31637661") is never taken for a size.
const RE2& dimensionsPattern() {
  static const RE2 re(R"(Stream\s+#\d+:\d+.*Video:.*?,\s*(\d{2,5})x(\d{2,5}))");
  return re;
}

// from_chars, not strtod: the window toolkit switches the process to the
// user's locale, and a Spanish locale would stop strtod at the '.'.
double readDecimal(const std::string& s) {
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc()) return 0;
  return v;
}

bool readInt(const std::string& s, int& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size();
}

// The description text; the exit status is ignored because FFmpeg with an
// input and no output always ends with an error after describing the input
// (so it is no failure worth a diagnostics line either).
std::string describe(const base::Context& ctx, const std::string& program, const std::string& path) {
  auto started = base::Process::Start(ctx, program, ProbeArgs(path));
  if (!started.ok()) return "";
  base::IgnoreError(started.value()->Wait(), "the output is what is described, however the probe ended");
  return started.value()->Output();
}

}  // namespace

std::vector<std::string> ProbeArgs(const std::string& path) { return {"-i", path}; }

std::vector<std::string> proxyArgs(const std::string& input, const std::string& output, const std::string& cover) {
  return {"-y",      "-i",       input,      "-vf",     (cover.empty() ? "" : cover + ",") + "fps=2,scale=-2:480",
          "-an",     "-c:v",     "libx264",  "-crf",    "30",
          "-preset", "veryfast", "-pix_fmt", "yuv420p", output};
}

double ParseDurationText(std::string_view text) {
  std::string h, m, s;
  if (!RE2::PartialMatch(text, durationPattern(), &h, &m, &s)) return 0;
  return readDecimal(h) * 3600 + readDecimal(m) * 60 + readDecimal(s);
}

Size ParseDimensionsText(std::string_view text) {
  std::string ws, hs;
  if (!RE2::PartialMatch(text, dimensionsPattern(), &ws, &hs)) return Size{};
  int w = 0, h = 0;
  if (!readInt(ws, w) || !readInt(hs, h) || w < kMinSide || h < kMinSide) return Size{};
  return Size{w, h};
}

bool MentionsAudio(std::string_view text) { return text.find("Audio:") != std::string_view::npos; }

bool DescribesVideoAndAudio(std::string_view text) {
  static const RE2 video(R"(Stream\s+#\d+:\d+.*Video:)");
  static const RE2 audio(R"(Stream\s+#\d+:\d+.*Audio:)");
  return RE2::PartialMatch(text, video) && RE2::PartialMatch(text, audio) && ParseDurationText(text) > 0;
}

double ProbeVideoDuration(const base::Context& ctx, const std::string& path) {
  return ParseDurationText(describe(ctx, kProgram, path));
}

Size ProbeVideoDimensions(const base::Context& ctx, const std::string& path) {
  return ParseDimensionsText(describe(ctx, kProgram, path));
}

bool hasAudioStream(const base::Context& ctx, const std::string& ffmpeg, const std::string& path) {
  if (ffmpeg.empty()) return false;
  return MentionsAudio(describe(ctx, ffmpeg, path));
}

bool HasVideoAndAudioStreams(const base::Context& ctx, const std::string& ffmpeg, const std::string& path) {
  if (ffmpeg.empty()) return false;
  return DescribesVideoAndAudio(describe(ctx, ffmpeg, path));
}

base::Error GenerateProxy(const base::Context& ctx, const std::string& input, const std::string& output,
                          const std::string& cover) {
  // Written beside and renamed when whole: a half proxy must never be uploaded
  // as if it were the recording.
  const std::string partial = base::TempSiblingPath(base::AbsPath(output));
  auto run = base::RunCombined(ctx, kProgram, proxyArgs(base::AbsPath(input), partial, cover));
  if (!run.ok()) {
    base::IgnoreError(base::RemoveFile(partial),
                      "the proxy failed, which is the answer; the partial file is a hidden name");
    return base::Errorf(kErrProxyFmt, run.error(), run.value());
  }
  return base::RenameOver(partial, output);
}

double fileSizeMB(const std::string& path) {
  int64_t bytes = base::FileSize(path);
  if (bytes < 0) return 0;
  return static_cast<double>(bytes) / 1048576.0;
}

}  // namespace korvel::media
