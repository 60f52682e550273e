// Checks on media files the studio made, for the tests of the renderer, the
// dubbing, the recorder and the guides: stream layout from ffprobe, single
// frames as raw pixels, the text on a frame, and the little media the checks
// compare against (a logo, a brightness ramp).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korvel::testing::check {

struct Stream {
  std::string codec_type;
  std::string codec_name;
  std::string r_frame_rate;
  std::string language;  // the stream's language tag ("und", "fra"; "" when untagged)
  int sample_rate = 0;
  int channels = 0;
  int width = 0;
  int height = 0;
  double duration = 0;  // of this stream alone, seconds
};

// The picture, sound and subtitle streams (an MP4's chapter track is left out).
std::vector<Stream> Streams(const std::string& path);
struct VideoChapter {
  double start = 0, end = 0;  // seconds
  std::string title;
};
// The chapters ffprobe lists, in order.
std::vector<VideoChapter> Chapters(const std::string& path);
struct Loudness {
  double integrated = 0;  // LUFS
  double true_peak = 0;  // dBTP
};
// EBU R128 of the file's first sound stream, as FFmpeg's ebur128 sums it up.
Loudness MeasureLoudness(const std::string& path);
double Duration(const std::string& path);  // container duration from ffprobe
// The frame at `t` seconds as w*h grey bytes ("" when it cannot be read).
std::string GreyFrame(const std::string& path, double t, int w, int h);
// The frame at `t` seconds as RGB triplets, scaled to w×h when both are set,
// else at its own size ("" when it cannot be read).
std::string RgbFrame(const std::string& path, double t, int w = 0, int h = 0);

// The bounding box of the pixels of an RGB frame `width` pixels wide that
// `match` (red, green, blue), looked for within [x0, x1) × [y0, y1).
struct PixelBox {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool found() const { return right >= 0; }
};
PixelBox BoxOf(const std::string& rgb, int width, const std::function<bool(int, int, int)>& match, int x0, int y0,
               int x1, int y1);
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

// A silent video of `seconds` whose luma grows by 30 a second from 16, so a
// frame's mean brightness tells its moment.
void MakeBrightnessRamp(const std::string& path, double seconds, int w = 64, int h = 36);
// The mean full-range grey level (0-255) of the middle of a uniform image, or -1 when FFmpeg cannot read it.
int MeanLuma(const std::string& imagePath);
// The second a ramp frame with this luma was taken at.
double RampSecond(int luma);

// Where a flash and a tone made together land, as a player shows them (by
// the file's timestamps). The moments a picture turns from dark to bright
// (mean luma from below 64 to above 192): each frame's time stamp.
std::vector<double> FlashTimes(const std::string& path);
// The moments the first sound stream's level rises out of silence (a sample
// above a sixth of full scale after at least 0.2 s below 1/100), with the
// stream laid on its time stamps from 0 (gaps filled, a late start padded).
std::vector<double> ToneOnsets(const std::string& path);

}  // namespace korvel::testing::check
