/*
 * Runs ffprobe, ffmpeg and tesseract as child processes and turns what they write into values a
 * test can compare. Frames are fetched as headerless bytes by rawFrame; PixelAt, BoxOf and
 * MeanDiff then work on those bytes, so the caller must pass the width the frame was made with.
 * MakeBrightnessRamp writes time into a video as brightness, and MeanLuma with RampSecond turns a
 * picture of it back into seconds.
 */
#include "support/media_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "base/files.h"
#include "base/json.h"
#include "base/process.h"
#include "base/text.h"
#include "support/test_support.h"

namespace korvel::testing::check {

// A failed run or unreadable JSON gives an empty list, the same answer as a file without streams.
std::vector<Stream> Streams(const std::string& path) {
  auto r = base::RunCombined(base::Context::Background(), "ffprobe",
                             {"-v", "error", "-show_entries",
                              "stream=codec_type,codec_name,codec_tag_string,r_frame_rate,sample_rate,channels,width,"
                              "height,duration:"
                              "stream_tags=language",
                              "-of", "json", path});
  std::vector<Stream> out;
  if (!r.ok()) return out;
  auto j = base::ParseJson(*r);
  if (!j.ok() || !j->contains("streams")) return out;
  for (const auto& s : (*j)["streams"]) {
    // An MP4's chapters travel in a text track of their own; Chapters reads them.
    if (s.value("codec_type", "") == "data" && s.value("codec_tag_string", "") == "text") continue;
    Stream st;
    st.codec_type = s.value("codec_type", "");
    st.codec_name = s.value("codec_name", "");
    st.r_frame_rate = s.value("r_frame_rate", "");
    if (s.contains("tags") && s["tags"].is_object()) st.language = s["tags"].value("language", "");
    // ffprobe writes the sample rate and duration as JSON strings but channels, width and height
    // as numbers, hence the two ways of reading. A missing field becomes 0.
    st.sample_rate = std::atoi(s.value("sample_rate", "0").c_str());
    st.channels = s.value("channels", 0);
    st.width = s.value("width", 0);
    st.height = s.value("height", 0);
    st.duration = std::atof(s.value("duration", "0").c_str());
    out.push_back(st);
  }
  return out;
}

// Answers 0 when ffprobe fails or prints no number.
double Duration(const std::string& path) {
  auto r = base::RunCombined(base::Context::Background(), "ffprobe",
                             {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
  return r.ok() ? std::atof(r->c_str()) : 0;
}

namespace {

// The frame at `t` as raw bytes of `pixFmt`, scaled to w×h when both are set.
std::string rawFrame(const std::string& path, double t, const std::string& pixFmt, int w, int h) {
  // The result has no header or row padding: a 4x2 frame is 8 bytes in gray and 24 in rgb24. An
  // empty string means that no frame could be read.
  auto dir = base::MakeTempDir("korvel-frame-");
  if (!dir.ok()) return "";
  std::string raw = base::JoinPath(*dir, "frame.raw");
  // With -ss ahead of -i, ffmpeg seeks in the input first instead of decoding everything before
  // `t`.
  std::vector<std::string> args = {"-hide_banner",    "-loglevel", "error", "-y",        "-ss",
                                   std::to_string(t), "-i",        path,    "-frames:v", "1"};
  if (w > 0 && h > 0) args.insert(args.end(), {"-vf", "scale=" + std::to_string(w) + ":" + std::to_string(h)});
  args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", pixFmt, raw});
  auto r = base::RunCombined(base::Context::Background(), "ffmpeg", args);
  std::string bytes = r.ok() ? ReadFileOrEmpty(raw) : "";
  (void)base::RemoveAll(*dir);  // a scratch folder in /tmp
  return bytes;
}

}  // namespace

std::string GreyFrame(const std::string& path, double t, int w, int h) { return rawFrame(path, t, "gray", w, h); }

std::string RgbFrame(const std::string& path, double t, int w, int h) { return rawFrame(path, t, "rgb24", w, h); }

Rgb PixelAt(const std::string& rgbFrame, int w, int x, int y) {
  // For w = 4, x = 1, y = 2 the offset is (2 * 4 + 1) * 3 = 27, and the buffer must hold at least
  // 30 bytes. Negative coordinates give a meaningless offset, but the next line returns before it
  // is used. Without the x >= w test, a column too far right would read from the next row.
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
  if (x < 0 || y < 0 || x >= w || at + 3 > rgbFrame.size()) return {};
  // Going through unsigned char keeps values from 128 up from turning negative where char is
  // signed.
  auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(rgbFrame[at + i])); };
  return {byte(0), byte(1), byte(2)};
}

// The distance is that of the channel that differs most: (10, 20, 30) against (12, 50, 25) gives
// 30. A negative red value counts as no colour and gives the maximum, so two absent pixels do not
// pass as equal.
int ColourDistance(Rgb a, Rgb b) {
  if (a.r < 0 || b.r < 0) return 255;
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

double MeanDiff(const std::string& a, const std::string& b) {
  // Empty or unequally sized frames count as entirely different, so two failed reads do not look
  // like a perfect match.
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                    static_cast<int>(static_cast<unsigned char>(b[i])));
  }
  return sum / static_cast<double>(a.size());
}

// Decodes the whole file and throws the frames away; an empty answer means ffmpeg ran through
// without reporting an error.
std::string DecodeErrors(const std::string& path) {
  auto r = base::RunCombined(base::Context::Background(), "ffmpeg",
                             {"-hide_banner", "-v", "error", "-i", path, "-f", "null", "-"});
  return r.ok() ? *r : r.error().text() + ": " + *r;
}

PixelBox BoxOf(const std::string& rgb, int width, const std::function<bool(int, int, int)>& match, int x0, int y0,
               int x1, int y1) {
  PixelBox b;
  // The search area excludes x1 and y1, so starting from them lets the first match pull left and
  // top inwards. Right and bottom are the last matching pixels themselves: matches in columns 3 to
  // 5 give left 3 and right 5, a width of 3. With no match, left and top stay at x1 and y1.
  b.left = x1;
  b.top = y1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      // Pixels past the end of the buffer are skipped, so an area larger than the frame is clipped
      // at the bottom.
      if (at + 2 >= rgb.size()) continue;
      const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + at;
      if (!match(p[0], p[1], p[2])) continue;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

std::string ReadText(const std::string& path, double t) {
  auto dir = base::MakeTempDir("korvel-ocr-");
  if (!dir.ok()) return "";
  const std::string png = base::JoinPath(*dir, "frame.png");
  RunFFmpeg({"-ss", std::to_string(t), "-i", path, "-frames:v", "1", png});
  // Written to a file: tesseract talks about the page on its own output.
  // One thread: its OpenMP threads spin while they wait for each other, and on
  // a machine busy with other tests one frame took over a minute that way.
  base::ProcessOptions opts;
  opts.extra_env = {"OMP_THREAD_LIMIT=1"};
  // tesseract adds ".txt" to the output name it is given, which is why "text" is read back as
  // text.txt.
  auto proc = base::Process::Start(base::Context::Background(), "tesseract",
                                   {png, base::JoinPath(*dir, "text"), "--psm", "6"}, opts);
  // Covers both a program that cannot start and one that exits with an error; either fails the
  // test, but the scratch folder is still removed.
  base::Error err = proc.ok() ? (*proc)->Wait() : proc.error();
  EXPECT_FALSE(err) << "tesseract (package tesseract-ocr) could not read the frame: " << err.text();
  std::string text = base::TrimSpace(ReadFileOrEmpty(base::JoinPath(*dir, "text.txt")));
  (void)base::RemoveAll(*dir);  // a scratch folder in /tmp
  return text;
}

void MakeLogo(const std::string& path, int w, int h) {
  RunFFmpeg({"-f", "lavfi", "-i", "color=c=red@1.0:s=" + std::to_string(w) + "x" + std::to_string(h), "-frames:v", "1",
             "-pix_fmt", "rgba", path});
}

// Luma starts at 16 and rises by 30 a second, so at 2 s it is 76. MeanLuma reads that as about 70,
// and RampSecond(70) gives about 2.0. Studio range ends at 235, reached after 7.3 s, so longer
// ramps no longer map to a time. Encoding with -qp 0 is lossless and keeps the values exact.
void MakeBrightnessRamp(const std::string& path, double seconds, int w, int h) {
  RunFFmpeg({"-f", "lavfi", "-i",
             "color=c=black:s=" + std::to_string(w) + "x" + std::to_string(h) + ":r=10:d=" + std::to_string(seconds),
             "-vf", "format=yuv420p,geq=lum='16+30*T':cb=128:cr=128", "-c:v", "libx264", "-preset", "ultrafast", "-qp",
             "0", "-pix_fmt", "yuv420p", path});
}

// Averages the central 16x16 pixels into a single grey byte. Logging is off because a message
// mixed into the output would spoil the one-byte check; -1 means that no value was read.
int MeanLuma(const std::string& imagePath) {
  auto run = base::RunCombined(base::Context::Background(), "ffmpeg",
                               {"-hide_banner", "-loglevel", "quiet", "-i", imagePath, "-vf",
                                "crop=16:16,scale=1:1:flags=area", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  if (!run.ok() || run.value().size() != 1) return -1;
  return static_cast<unsigned char>(run.value()[0]);
}

// The image is read back as full-range grey: studio-range 16..235 becomes 0..255.
double RampSecond(int luma) { return luma * 219.0 / (30.0 * 255.0); }

std::vector<double> FlashTimes(const std::string& path) {
  auto r = base::RunCombined(base::Context::Background(), "ffprobe",
                             {"-v", "error", "-f", "lavfi", "-i", "movie='" + path + "',signalstats", "-show_entries",
                              "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"});
  std::vector<double> out;
  if (!r.ok()) return out;
  // A flash is a change from dark (below 64) to bright (above 192), and it must go dark again
  // before the next one counts. Averages of 16, 235, 235, 16, 235 give two flashes, at the second
  // and fifth frames. Values between the limits change nothing, and a video that opens bright has
  // no flash there.
  bool dark = false;
  std::istringstream lines(*r);
  for (std::string line; std::getline(lines, line);) {
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    const double t = std::atof(line.substr(0, comma).c_str());
    const double luma = std::atof(line.substr(comma + 1).c_str());
    if (luma < 64) dark = true;
    if (dark && luma > 192) {
      out.push_back(t);
      dark = false;
    }
  }
  return out;
}

std::vector<double> ToneOnsets(const std::string& path) {
  constexpr int kRate = 44100;
  auto dir = base::MakeTempDir("korvel-tone-");
  std::vector<double> out;
  if (!dir.ok()) return out;
  const std::string raw = base::JoinPath(*dir, "sound.raw");
  // The resampler fills gaps and a late start with silence from time zero, so a sample's index
  // divided by the rate is its time in the file.
  auto r = base::RunCombined(
      base::Context::Background(), "ffmpeg",
      {"-hide_banner", "-loglevel", "error", "-y", "-copyts", "-i", path, "-map", "0:a:0", "-af",
       "aresample=async=1:first_pts=0", "-ac", "1", "-ar", std::to_string(kRate), "-f", "s16le", raw});
  const std::string pcm = r.ok() ? ReadFileOrEmpty(raw) : "";
  (void)base::RemoveAll(*dir);
  int quiet = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    // Joins two little-endian bytes and restores the sign through int16_t. Keeping the result in
    // an int lets -32768 be negated without overflow.
    const int v = static_cast<int16_t>(static_cast<uint8_t>(pcm[i]) | (static_cast<uint8_t>(pcm[i + 1]) << 8));
    const int level = v < 0 ? -v : v;
    // An onset is a sample above a sixth of full scale after at least 8820 quiet ones (0.2 s). The
    // first loud sample resets the count, so a tone is reported once although its wave keeps
    // crossing zero. Levels between the two limits leave the count as it is, so a soft attack does
    // not hide the onset. A tone at the very start is not reported, having no silence before it.
    if (level > 32768 / 6 && quiet >= kRate / 5) out.push_back(static_cast<double>(i / 2) / kRate);
    quiet = level < 328 ? quiet + 1 : (level > 32768 / 6 ? 0 : quiet);
  }
  return out;
}

}  // namespace korvel::testing::check

namespace korvel::testing::check {

// Start and end arrive as strings in seconds. A chapter without tags keeps its default title, and
// a failed run gives an empty list.
std::vector<VideoChapter> Chapters(const std::string& path) {
  auto r =
      base::RunCombined(base::Context::Background(), "ffprobe", {"-v", "error", "-show_chapters", "-of", "json", path});
  std::vector<VideoChapter> out;
  if (!r.ok()) return out;
  auto j = base::ParseJson(*r);
  if (!j.ok() || !j->contains("chapters")) return out;
  for (const auto& c : (*j)["chapters"]) {
    VideoChapter ch;
    ch.start = std::atof(c.value("start_time", "0").c_str());
    ch.end = std::atof(c.value("end_time", "0").c_str());
    if (c.contains("tags") && c["tags"].is_object()) ch.title = c["tags"].value("title", "");
    out.push_back(ch);
  }
  return out;
}

Loudness MeasureLoudness(const std::string& path) {
  auto run = base::RunCombined(
      base::Context::Background(), "ffmpeg",
      {"-hide_banner", "-nostats", "-i", path, "-map", "0:a:0", "-af", "ebur128=peak=true", "-f", "null", "-"});
  // ebur128 also logs running values while it works, so only the text from the last "Summary:" on
  // is searched. If that word is absent, std::min turns npos into the log's length, leaving an
  // empty text that fails the checks below instead of making substr throw.
  const std::string log = run.ok() ? *run : run.error().text();
  // "I: -16.0 LUFS" and, under "True peak:", "Peak: -2.1 dBFS".
  const std::string summary = log.substr(std::min(log.rfind("Summary:"), log.size()));
  std::smatch i, peak;
  Loudness m;
  EXPECT_TRUE(std::regex_search(summary, i, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) << log;
  EXPECT_TRUE(std::regex_search(summary, peak, std::regex(R"(Peak:\s+(-?[0-9.]+) dBFS)"))) << log;
  // A value that was not found keeps its default, and the test has already failed above. That
  // includes a peak printed as "-inf" for pure silence, which the pattern does not accept.
  if (!i.empty()) m.integrated = std::stod(i[1]);
  if (!peak.empty()) m.true_peak = std::stod(peak[1]);
  return m;
}

}  // namespace korvel::testing::check
