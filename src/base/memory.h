// base/memory.h: giving freed memory back to the system. The allocator keeps
// what a large parsed text leaves behind (a great many small freed blocks) for
// later use, so without this the process would stay as big as the largest
// answer it ever read.
#pragma once

namespace korvel::base {

// Returns the free pages of every allocator arena to the system. It takes a
// moment on a large heap: call it after a large text was read and freed, not
// after every small one.
void ReturnFreedMemory();

}  // namespace korvel::base
