/*
 * Judges a video in two runs: FFmpeg first copies its streams into nothing, and the exit and
 * messages tell a damaged or truncated file; then FFprobe describes the streams as JSON, parsed
 * into VideoFacts. CheckVideoFile drives that order and turns failures into the shared Spanish
 * texts, while the argument builders, the parser and FullReadProblem run nothing themselves. A
 * number that is missing or unreadable becomes 0, which the VideoFacts methods take as unknown.
 */
#include "media/video_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json.h"
#include "base/process.h"
#include "media/texts.h"

namespace korvel::media {
namespace {

// Takes a JSON number or a number in text such as "12.5"; text like "N/A" gives 0.
double number(const base::Json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return 0;
  const std::string s = v.get<std::string>();
  double out = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);  // not strtod: the locale may use ','
  return ec == std::errc() ? out : 0;
}

// "30000/1001" → 29.97; "0/0" → 0.
double rate(const base::Json& v) {
  if (!v.is_string()) return 0;
  const std::string s = v.get<std::string>();
  const size_t slash = s.find('/');
  if (slash == std::string::npos) return number(v);
  const double num = number(base::Json(s.substr(0, slash))), den = number(base::Json(s.substr(slash + 1)));
  return den > 0 ? num / den : 0;
}

}  // namespace

bool VideoFacts::variableRate() const {
  if (nominal_fps <= 0 || average_fps <= 0) return false;
  // More than 1% apart counts as varying: 30 against 29.97 is 0.1% and passes, 30 against 24 is
  // 20%.
  return std::abs(nominal_fps - average_fps) / nominal_fps > 0.01;
}

bool VideoFacts::pictureEndsEarly() const {
  if (video_sec <= 0) return false;
  const double frame = 1.0 / (nominal_fps > 0 ? nominal_fps : 30.0);
  // At 30 fps the margin is 0.05 s: a 10.00 s picture passes with 10.04 s of sound, not with 10.06
  // s.
  return std::max(audio_sec, container_sec) - video_sec > 1.5 * frame;
}

int VideoFacts::constantRate() const {
  if (nominal_fps <= 0) return 30;
  // 29.97 becomes 30, 0.2 rounds to 0 and is raised to 1, and 120 comes down to 60.
  return std::clamp(static_cast<int>(std::lround(nominal_fps)), 1, 60);
}

std::vector<std::string> FullReadArgs(const std::string& path) {
  // The "?" makes sound optional, so a silent video does not fail; "-v error" leaves only errors
  // for FullReadProblem to search.
  return {"-v", "error", "-nostdin", "-i", path, "-map", "0:v:0", "-map", "0:a?", "-c", "copy", "-f", "null", "-"};
}

std::vector<std::string> StreamFactsArgs(const std::string& path) {
  return {"-v",
          "error",
          "-show_entries",
          "stream=codec_type,width,height,duration,r_frame_rate,avg_frame_rate:format=duration",
          "-of",
          "json",
          path};
}

VideoFacts ParseStreamFacts(std::string_view json) {
  VideoFacts f;
  auto parsed = base::ParseJson(std::string(json));
  if (!parsed.ok() || !parsed->is_object()) return f;
  const base::Json& root = parsed.value();
  if (root.contains("format") && root["format"].is_object())
    f.container_sec = number(root["format"].value("duration", base::Json()));
  if (!root.contains("streams") || !root["streams"].is_array()) return f;
  for (const auto& s : root["streams"]) {
    if (!s.is_object()) continue;
    const std::string type = s.value("codec_type", "");
    // Only the first video stream counts, the same one FullReadArgs maps with "0:v:0".
    if (type == "video" && !f.has_video) {
      f.has_video = true;
      f.width = s.value("width", 0);
      f.height = s.value("height", 0);
      f.video_sec = number(s.value("duration", base::Json()));
      f.nominal_fps = rate(s.value("r_frame_rate", base::Json()));
      f.average_fps = rate(s.value("avg_frame_rate", base::Json()));
    } else if (type == "audio") {
      f.has_audio = true;
      // The longest track is kept, since pictureEndsEarly compares the picture with the last
      // sound.
      f.audio_sec = std::max(f.audio_sec, number(s.value("duration", base::Json())));
    }
  }
  return f;
}

base::Error FullReadProblem(bool exitFailed, std::string_view errors) {
  // The demuxer reports a sample that lies past the end of the file so.
  if (errors.find("partial file") != std::string_view::npos) return base::Error(kErrVideoCutShort);
  // Tested after the message, so a truncated file gets its own advice whatever the exit; other
  // messages with a good exit do not refuse the file.
  if (exitFailed) return base::Error(kErrNotAVideo);
  return {};
}

base::Result<VideoFacts> CheckVideoFile(const base::Context& ctx, const std::string& path) {
  auto read = base::RunCombined(ctx, "ffmpeg", FullReadArgs(path));
  // Comes before the output is judged, or a cancelled run could be reported as a damaged file.
  if (ctx.Done()) return ctx.Err();
  if (base::Error problem = FullReadProblem(!read.ok(), read.value())) return problem;
  auto described = base::RunCombined(ctx, "ffprobe", StreamFactsArgs(path));
  if (!described.ok()) return base::Error(kErrNotAVideo);
  VideoFacts facts = ParseStreamFacts(described.value());
  if (!facts.has_video || facts.width <= 0 || facts.height <= 0) return base::Error(kErrNoPicture);
  return facts;
}

}  // namespace korvel::media
