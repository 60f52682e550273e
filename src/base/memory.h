// base/memory.h: giving freed memory back to the system. The allocator keeps
// what a large parsed text leaves behind (a great many small freed blocks) for
// later use, so without this the process would stay as big as the largest
// answer it ever read.
#pragma once

namespace korvel::base {

// Sets the allocator so that freed memory can go back at all, once for the
// process, before any large work (the studio calls it first thing): blocks of
// 4 MB or more are mapped on their own and unmapped when freed, and a
// thread's heap hands back a free top beyond 1 MB. By default both limits
// grow with the largest block ever freed, so the text of one 30 MB answer,
// built on a bridge worker's heap, would stay resident for good.
void KeepFreedMemoryReturnable();

// Returns the free pages of every allocator arena to the system. It takes a
// moment on a large heap: call it after a large text was read and freed, not
// after every small one.
void ReturnFreedMemory();

}  // namespace korvel::base
