/*
 * Reads media files back for assertions by running ffprobe, FFmpeg and tesseract as child
 * processes and turning their output into plain values. Frames travel as raw byte strings: one
 * helper extracts them through a temporary directory, and the pixel and difference functions then
 * work on those bytes without knowing the file. Failures mostly come back as values rather than
 * stopping the test: an empty list or string, a zero duration, a channel of -1 or a distance of
 * 255.
 */
#include "media_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "base/json.h"
#include "base/process.h"
#include "base/files.h"
#include "base/text.h"
#include "support/test_support.h"

namespace korvel::render::check {

std::vector<Stream> Streams(const std::string& path) {
  auto r = base::RunCombined(base::Context::Background(), "ffprobe",
                             {"-v", "error", "-show_entries",
                              "stream=codec_type,codec_name,r_frame_rate,sample_rate,channels,width,height,duration", "-of",
                              "json", path});
  std::vector<Stream> out;
  if (!r.ok()) return out;
  auto j = base::ParseJson(*r);
  if (!j.ok() || !j->contains("streams")) return out;
  for (const auto& s : (*j)["streams"]) {
    Stream st;
    st.codec_type = s.value("codec_type", "");
    st.codec_name = s.value("codec_name", "");
    st.r_frame_rate = s.value("r_frame_rate", "");
    // ffprobe's JSON gives sample_rate and duration as strings but channels, width and height as
    // numbers, hence the two ways of reading. A key the stream lacks, such as width on sound,
    // leaves 0.
    st.sample_rate = std::atoi(s.value("sample_rate", "0").c_str());
    st.channels = s.value("channels", 0);
    st.width = s.value("width", 0);
    st.height = s.value("height", 0);
    st.duration = std::atof(s.value("duration", "0").c_str());
    out.push_back(st);
  }
  return out;
}

double Duration(const std::string& path) {
  // p=0 drops the section name from the csv line, so the text begins with the number atof needs.
  auto r = base::RunCombined(base::Context::Background(), "ffprobe",
                             {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
  return r.ok() ? std::atof(r->c_str()) : 0;
}

namespace {
std::string rawFrame(const std::string& path, double t, int w, int h, const char* pixelFormat) {
  auto dir = base::MakeTempDir("korvel-frame-");
  if (!dir.ok()) return "";
  std::string raw = base::JoinPath(*dir, "frame.raw");
  // Scaling to w by h fixes the byte count, one per pixel for gray and three for rgb24, which is
  // what lets PixelAt compute offsets.
  auto r = base::RunCombined(base::Context::Background(), "ffmpeg",
                             {"-hide_banner", "-loglevel", "error", "-y", "-ss", std::to_string(t), "-i", path,
                              "-frames:v", "1", "-vf", "scale=" + std::to_string(w) + ":" + std::to_string(h),
                              "-f", "rawvideo", "-pix_fmt", pixelFormat, raw});
  std::string bytes = r.ok() ? testing::ReadFileOrEmpty(raw) : "";
  base::RemoveAll(*dir);
  return bytes;
}
}  // namespace

std::string GreyFrame(const std::string& path, double t, int w, int h) { return rawFrame(path, t, w, h, "gray"); }

std::string RgbFrame(const std::string& path, double t, int w, int h) { return rawFrame(path, t, w, h, "rgb24"); }

Rgb PixelAt(const std::string& rgbFrame, int w, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
  // Without the x >= w test a column too far right would read from the next row; a y too large is
  // caught by the size, as is an empty frame. At w 1280, pixel 317, 360 starts at byte
  // (360*1280+317)*3 = 1383351.
  if (x < 0 || y < 0 || x >= w || at + 3 > rgbFrame.size()) return {};
  auto byte = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(rgbFrame[at + i])); };
  return {byte(0), byte(1), byte(2)};
}

int ColourDistance(Rgb a, Rgb b) {
  // PixelAt sets all three channels or none, so red alone tells a missing pixel.
  if (a.r < 0 || b.r < 0) return 255;
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

double MeanDiff(const std::string& a, const std::string& b) {
  // Two empty frames count as different, which also keeps the division below from being by zero.
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) - static_cast<int>(static_cast<unsigned char>(b[i])));
  }
  return sum / static_cast<double>(a.size());
}

std::string DecodeErrors(const std::string& path) {
  auto r = base::RunCombined(base::Context::Background(), "ffmpeg",
                             {"-hide_banner", "-v", "error", "-i", path, "-f", "null", "-"});
  return r.ok() ? *r : r.error().text() + ": " + *r;
}

std::string ReadText(const std::string& path, double t) {
  auto dir = base::MakeTempDir("korvel-ocr-");
  if (!dir.ok()) return "";
  const std::string png = base::JoinPath(*dir, "frame.png");
  testing::RunFFmpeg({"-ss", std::to_string(t), "-i", path, "-frames:v", "1", png});
  // Written to a file: tesseract talks about the page on its own output.
  auto r = base::RunCombined(base::Context::Background(), "tesseract",
                             {png, base::JoinPath(*dir, "text"), "--psm", "6"});
  // EXPECT rather than ASSERT, so the directory is still removed and a string returned.
  EXPECT_TRUE(r.ok()) << "tesseract (package tesseract-ocr) could not read the frame: " << r.error().text();
  // tesseract adds .txt to the output name it is given.
  std::string text = base::TrimSpace(testing::ReadFileOrEmpty(base::JoinPath(*dir, "text.txt")));
  base::RemoveAll(*dir);
  return text;
}

void MakeLogo(const std::string& path, int w, int h) {
  testing::RunFFmpeg({"-f", "lavfi", "-i", "color=c=red@1.0:s=" + std::to_string(w) + "x" + std::to_string(h),
                      "-frames:v", "1", "-pix_fmt", "rgba", path});
}

}  // namespace korvel::render::check
