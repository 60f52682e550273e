// The processes this test process started (children, grandchildren...) that
// are still running, read from /proc: what a cancelled job must not leave.
#pragma once

#include <chrono>
#include <set>

namespace korvel::testing {

// Living (not zombie) descendants of the calling process.
std::set<int> LivingDescendants();
// Waits until none is left but those of `kept` (the test's own servers);
// answers the others still there after `limit`.
std::set<int> WaitNoDescendantsBut(const std::set<int>& kept, std::chrono::milliseconds limit);

}  // namespace korvel::testing
