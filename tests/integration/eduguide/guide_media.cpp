/*
 * Makes the test recordings and reads them back by running external programs. MakeBrightnessRamp
 * stores time as brightness; MeanLuma and then RampSecond turn a captured image back into its
 * second.
 */
#include "guide_media.h"

#include <gtest/gtest.h>

#include "base/context.h"
#include "base/process.h"
#include "support/test_support.h"

namespace korvel::eduguide::testing {

void MakeBrightnessRamp(const std::string& path, double seconds, int w, int h) {
  korvel::testing::RunFFmpeg({"-f", "lavfi", "-i",
                              "color=c=black:s=" + std::to_string(w) + "x" + std::to_string(h) +
                                  ":r=10:d=" + std::to_string(seconds),
                              "-vf", "format=yuv420p,geq=lum='16+30*T':cb=128:cr=128", "-c:v", "libx264", "-preset",
                              "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p", path});
}

int MeanLuma(const std::string& imagePath) {
  // The crop stays clear of the borders and the scaling averages it into one pixel, so the raw
  // output is a single byte. RunCombined mixes in the error stream, so logging must be quiet: one
  // log line would change the size and give -1.
  auto run = base::RunCombined(base::Context::Background(), "ffmpeg",
                               {"-hide_banner", "-loglevel", "quiet", "-i", imagePath, "-vf", "crop=16:16,scale=1:1:flags=area",
                                "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  if (!run.ok() || run.value().size() != 1) return -1;
  return static_cast<unsigned char>(run.value()[0]);
}

// The image is read back as full-range grey: studio-range 16..235 becomes 0..255.
double RampSecond(int luma) { return luma * 219.0 / (30.0 * 255.0); }

std::string RunOutput(const std::string& program, const std::vector<std::string>& args) {
  auto run = base::RunCombined(base::Context::Background(), program, args);
  return run.value();
}

}  // namespace korvel::eduguide::testing
