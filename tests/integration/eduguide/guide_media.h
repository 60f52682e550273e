// Media for the guide tests: a recording whose brightness tells the second a
// frame was taken at, and readers of what FFmpeg and poppler make of files.
#pragma once

#include <string>
#include <vector>

namespace korvel::eduguide::testing {

// A silent video of `seconds` whose luma grows by 30 a second from 16, so a
// frame's mean brightness tells its moment.
void MakeBrightnessRamp(const std::string& path, double seconds, int w = 64, int h = 36);
// The mean full-range grey level (0-255) of the middle of a uniform image, or -1 when FFmpeg cannot read it.
int MeanLuma(const std::string& imagePath);
// The second a ramp frame with this luma was taken at.
double RampSecond(int luma);
// Output of a program run to its end ("" when it cannot run).
std::string RunOutput(const std::string& program, const std::vector<std::string>& args);

}  // namespace korvel::eduguide::testing
