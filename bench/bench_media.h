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

// A 1280x720 30 fps recording of `seconds` (with a tone when `withSound`).
bool makeRecording(const std::string& program, const std::string& path, bool withSound, int seconds = 60);

// What the FFmpeg children of this process cost while a meter runs: their CPU
// time (user and system, of the children that ended) and the largest resident
// memory they held together, sampled every 20 ms from /proc.
class ChildMeter {
 public:
  ChildMeter();
  ~ChildMeter();
  struct Reading {
    double wall = 0, cpu = 0;
    double peak_rss_mb = 0;
  };
  Reading stop();

 private:
  struct State;
  State* state_;
};

// The cores this process may use.
int usableCores();

// The figures of a set of runs: each one's min and median.
struct Spread {
  double min = 0, median = 0;
};
Spread spread(std::vector<double> values);

// Voice i of a bench project at `wav`: every other one outlasts its step of
// `stepSec` by a twelfth (6.5 s of a 6 s step), the others end at three
// quarters, so half the steps hold a frame. Answers its length, 0 on failure.
double makeVoice(const std::string& program, const std::string& wav, int i, double stepSec = 6);

// One plain libx264 encode of `raw` held to `lengthSec`, with a
// sound track, the subtitles at `srtPath` burned in and, when `logo` is not
// empty, the logo laid in a corner: the cheapest way to make the same picture.
// (its wall and CPU seconds and the memory it held).
ChildMeter::Reading plainEncode(const std::string& program, const std::string& raw, const std::string& srtPath,
                                const std::string& logo, double lengthSec, double recordingSec,
                                const std::string& output);

// Prints the pairs' figures: wall and CPU ratios (job ÷ plain encode), each
// side's peak memory, and the cores used.
void printPairs(const std::string& what, const std::vector<ChildMeter::Reading>& job,
                const std::vector<ChildMeter::Reading>& plain);

}  // namespace korvel::bench
