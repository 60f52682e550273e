// Checks on rendered files for the renderer's integration tests: stream layout
// from ffprobe and single frames as grey pixels.
#pragma once

#include <string>
#include <vector>

namespace korvel::render::check {

struct Stream {
  std::string codec_type;
  std::string codec_name;
  std::string r_frame_rate;
  int sample_rate = 0;
  int channels = 0;
  int width = 0;
  int height = 0;
  double duration = 0;  // of this stream alone, seconds
};

std::vector<Stream> Streams(const std::string& path);
double Duration(const std::string& path);  // container duration from ffprobe
// The frame at `t` seconds as w*h grey bytes ("" when it cannot be read).
std::string GreyFrame(const std::string& path, double t, int w, int h);
// The frame at `t` seconds as w*h RGB triplets ("" when it cannot be read).
std::string RgbFrame(const std::string& path, double t, int w, int h);
struct Rgb {
  int r = -1, g = -1, b = -1;  // -1: outside the frame or no frame
};
Rgb PixelAt(const std::string& rgbFrame, int w, int x, int y);
// The largest difference of the three channels.
int ColourDistance(Rgb a, Rgb b);
// Mean absolute difference of two equally sized grey frames (255 when sizes differ).
double MeanDiff(const std::string& a, const std::string& b);
// What FFmpeg complains of while decoding the whole file ("" when clean).
std::string DecodeErrors(const std::string& path);
// The text tesseract reads on the frame at `t` seconds, lines joined by "\n"
// and blanks around them trimmed. Fails the test when tesseract is missing.
std::string ReadText(const std::string& path, double t);
// A PNG logo of w×h with an opaque coloured square on a transparent field.
void MakeLogo(const std::string& path, int w, int h);

}  // namespace korvel::render::check
