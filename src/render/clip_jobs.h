// render/clip_jobs.h: the clips of one render made side by side. Each clip is
// an independent FFmpeg run, so a render keeps about half the machine's cores
// busy with whole clips instead of leaving one FFmpeg to use three of them.
#pragma once

#include <functional>
#include <vector>

#include "base/error.h"

namespace korvel::render {

// How many clips run at once: half the cores this process may use, at least one.
int clipWorkers();

// Runs every job, at most `workers` at a time, in list order of start.
// `finished(count)` is called on the calling thread each time one more job
// has ended well (count 1, 2, ...), in order, so progress reads as before.
// After a failure no further job starts; the ones running end on their own.
// Answers the error of the first job in list order that failed, or none.
base::Error runClipJobs(const std::vector<std::function<base::Error()>>& jobs, int workers,
                        const std::function<void(int count)>& finished);

}  // namespace korvel::render
