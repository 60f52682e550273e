// base/timefmt.h: the time stamps and roundings the studio shows and stores.
#pragma once

#include <chrono>
#include <string>

namespace korvel::base {

using WallClock = std::chrono::system_clock;

// Local time as "dd/mm/yyyy hh:mm", as shown to the user.
std::string FormatLocalDateTime(WallClock::time_point t);
// Local time as "yyyymmdd-hhmmss", the name of a new project folder.
std::string FormatProjectFolderName(WallClock::time_point t);
// Local time as RFC 3339 with the zone offset ("2026-12-18T09:04:57+01:00").
std::string FormatRFC3339(WallClock::time_point t);
// Rounded half away from zero to hundredths (2.345 → 2.35, -2.345 → -2.35).
double RoundHundredths(double v);

}  // namespace korvel::base
