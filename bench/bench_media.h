// bench_media.h: what both render benchmarks share: quiet FFmpeg runs for the
// fixtures, a wall clock, and the one plain encode every render is compared with.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace korvel::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs FFmpeg quietly with "-y"; prints its output and answers false on failure.
bool ffmpeg(const std::string& program, std::vector<std::string> args);

// A progress callback printing when each report came, from `start`.
std::function<void(const std::string&, const std::string&, int)> phaseClock(Clock::time_point start);

// A 60 s 1280x720 30 fps recording (with a tone when `withSound`).
bool makeRecording(const std::string& program, const std::string& path, bool withSound);

// Voice i of a bench project at `wav`: every other one outlasts its 6 s step
// (6.5 s, else 4.5 s), so half the steps hold a frame. Answers its length, 0
// on failure.
double makeVoice(const std::string& program, const std::string& wav, int i);

// Seconds taken by one plain libx264 encode of `raw` held to `lengthSec`, with a
// sound track, the subtitles at `srtPath` burned in and, when `logo` is not
// empty, the logo laid in a corner: the cheapest way to make the same picture.
double plainEncode(const std::string& program, const std::string& raw, const std::string& srtPath,
                   const std::string& logo, double lengthSec, const std::string& output);

}  // namespace korvel::bench
