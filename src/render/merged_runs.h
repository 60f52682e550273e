// render/merged_runs.h: several small FFmpeg runs made by one FFmpeg. Each run
// keeps its own inputs, filters and output; only the input numbers and the
// filter labels of the later ones are renumbered, so one process start (and
// one library start-up) serves them all. Used for the step sounds, each a few
// milliseconds of work beside a process start of a tenth of a second.
#pragma once

#include <string>
#include <vector>

namespace korvel::render {

// The runs as one command line. Each run is a whole command line of one
// output ("-y", inputs with their options, "-filter_complex" graphs naming
// inputs "[N:a]" and "[N:v]" and labels "[name]", "-map" of "N:a:0" or
// "[name]", the output's options and its path last). The first run is kept as
// it is; in run k > 0 an input N becomes N plus the inputs before it and each
// label gets "_k". One run answers itself; none answers nothing.
std::vector<std::string> MergeFFmpegRuns(const std::vector<std::vector<std::string>>& runs);

// Cuts `count` items into at most `groups` groups of consecutive items of
// about equal size: (first, count) of each, in order, none empty.
std::vector<std::pair<size_t, size_t>> EvenGroups(size_t count, int groups);

}  // namespace korvel::render
