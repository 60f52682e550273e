// base/timefmt.h: the time stamps and roundings the studio shows and stores.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace korvel::base {

using WallClock = std::chrono::system_clock;

// Local time as "dd/mm/yyyy hh:mm", as shown to the user.
std::string FormatLocalDateTime(WallClock::time_point t);
// Local time as "yyyymmdd-hhmmss", the name of a new project folder.
std::string FormatProjectFolderName(WallClock::time_point t);
// Local time as RFC 3339 with the zone offset ("2026-12-18T09:04:57+01:00").
std::string FormatRFC3339(WallClock::time_point t);
// A length on a subtitle clock: whole hours (not limited), minutes, seconds
// and the fraction in `unitsPerSecond` (1000 for milliseconds, 100 for
// centiseconds), rounded half away from zero. Negative or broken lengths
// count as 0.
struct ClockParts {
  int64_t hours = 0, minutes = 0, seconds = 0, fraction = 0;
};
ClockParts SplitClock(double seconds, int64_t unitsPerSecond);
// Rounded half away from zero to hundredths (2.345 → 2.35, -2.345 → -2.35).
double RoundHundredths(double v);

}  // namespace korvel::base
