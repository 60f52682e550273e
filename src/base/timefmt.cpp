/*
 * Turns wall-clock times into local date strings and splits lengths in seconds into clock parts.
 * The three formatters share localTm, so they follow the machine's time zone.
 */
#include "base/timefmt.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>
#include <iterator>

namespace korvel::base {
namespace {
std::tm localTm(WallClock::time_point t) {
  std::time_t tt = WallClock::to_time_t(t);
  std::tm tm{};
  // The reentrant form fills our own struct, where std::localtime would share one buffer between
  // threads.
  localtime_r(&tt, &tm);
  return tm;
}
}  // namespace

std::string FormatLocalDateTime(WallClock::time_point t) {
  std::tm tm = localTm(t);
  return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                     tm.tm_min);
}

std::string FormatProjectFolderName(WallClock::time_point t) {
  std::tm tm = localTm(t);
  return fmt::format("{:04d}{:02d}{:02d}-{:02d}{:02d}{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::string FormatRFC3339(WallClock::time_point t) {
  std::tm tm = localTm(t);
  std::string out = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", tm.tm_year + 1900, tm.tm_mon + 1,
                                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // Seconds east of UTC. The sign is written apart and the division done on the absolute value:
  // -12600 gives "-03:30".
  long off = tm.tm_gmtoff;
  if (off == 0) {
    out.push_back('Z');
  } else {
    long abs_off = std::labs(off);
    fmt::format_to(std::back_inserter(out), "{}{:02d}:{:02d}", off < 0 ? '-' : '+', abs_off / 3600,
                   (abs_off % 3600) / 60);
  }
  return out;
}

ClockParts SplitClock(double seconds, int64_t unitsPerSecond) {
  // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0;
  // isfinite catches positive infinity.
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
  // Rounding to whole units before splitting lets the carry reach every part: 59.9996 s at 1000
  // units becomes 60000, hence 1 minute and 0 seconds, never 60 seconds.
  auto units = static_cast<int64_t>(std::round(seconds * static_cast<double>(unitsPerSecond)));
  ClockParts c;
  c.hours = units / (3600 * unitsPerSecond);
  units %= 3600 * unitsPerSecond;
  c.minutes = units / (60 * unitsPerSecond);
  units %= 60 * unitsPerSecond;
  c.seconds = units / unitsPerSecond;
  c.fraction = units % unitsPerSecond;
  return c;
}

double RoundHundredths(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace korvel::base
