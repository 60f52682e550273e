// One progress report as a long job gives it (title, detail, whole percent),
// kept by the tests that check what the user is shown while a job runs.
#pragma once

#include <ostream>
#include <string>

namespace korvel::testing {

struct Progress {
  std::string title, detail;
  int percent = 0;
  bool operator==(const Progress&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Progress& p) {
  return os << p.percent << " " << p.title << " | " << p.detail;
}

}  // namespace korvel::testing
