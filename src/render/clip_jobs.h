// render/clip_jobs.h: the clips of one render made side by side. Each clip is
// an independent FFmpeg run; how many run at once and how many threads each
// may use follow from the cores and the memory, so the machine is kept busy
// without more threads than cores and without the FFmpegs together outgrowing
// a memory budget.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/error.h"

namespace korvel::render {

// How the pictures of a render share the machine: `workers` FFmpegs at once,
// each with at most `threads` threads for its decoder, filters and encoder.
struct RenderShare {
  int workers = 1;
  int threads = 1;
  bool operator==(const RenderShare&) const = default;
};

// The most the picture FFmpegs of one render may hold together: with the
// sound's join beside them, a render's FFmpegs stay under 1 GB.
inline constexpr int64_t kRenderMemoryBudget = int64_t{896} << 20;

// What one picture FFmpeg with `threads` threads holds at a frame of
// width × height (measured with libx264 "veryfast", burned captions and a
// watermark: about 64 MB, 64 frames and 10 more a thread), rounded up.
int64_t PictureProcessBytes(int width, int height, int threads);

// The share for `cores` usable cores, `budgetBytes` of memory for the
// children, frames of width × height and `clips` clips: as many cores busy as
// can be (workers × threads never above the cores), yet more threads an
// FFmpeg only where that keeps a tenth more cores busy (an encoder's threads
// work less well than separate encoders), never more workers than clips, and
// workers × PictureProcessBytes within the budget. At least one worker of
// one thread.
RenderShare renderShare(int cores, int64_t budgetBytes, int width, int height, int clips);

// The share on this machine: the cores this process may use, and
// kRenderMemoryBudget or half the memory available now, whichever is less.
RenderShare MachineRenderShare(int width, int height, int clips);

// How many quick clips (sounds, cards) run at once: half the usable cores.
int ClipWorkers();

// Runs every job, at most `workers` at a time, in list order of start.
// `finished(count)` is called on the calling thread each time one more job
// has ended well (count 1, 2, ...), in order, so progress reads as before.
// After a failure no further job starts; the ones running end on their own.
// Answers the error of the first job in list order that failed, or none.
base::Error RunClipJobs(const std::vector<std::function<base::Error()>>& jobs, int workers,
                        const std::function<void(int count)>& finished);

}  // namespace korvel::render
