// recorder/finalize.h: joining a recording's numbered segments into one file
// per source, by stream copy, once the recording is stopped.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace korvel::recorder {

// The concat demuxer's list: one "file '<path>'" line per segment, forward
// slashes, each single quote written as '\'' , no line feed at the end.
std::string ConcatListText(const std::vector<std::string>& segments);

// The FFmpeg arguments that join the listed segments into `output`.
std::vector<std::string> ConcatArgs(const std::string& listFile, const std::string& output);

// The FFmpeg arguments that copy one segment into `output` with its index in front.
std::vector<std::string> RemuxArgs(const std::string& segment, const std::string& output);

// One segment is remuxed into `output`; two or more are joined with a list file
// `listName` in `projectDir`. After a successful join the list and the
// segments are removed; after a failed one they stay, so nothing is lost.
base::Error finalizeSegments(const base::Context& ctx, const std::string& projectDir,
                             const std::vector<std::string>& segments, const std::string& output,
                             const std::string& listName, const std::string& program = "ffmpeg");

// The segments, less those that are complete MP4 files holding no sample: a
// stretch paused before the capture delivered its first frame is written
// that way (by FFmpeg with no track at all; by GStreamer's muxer with a track
// whose sample table is empty and no fragment), and one such file makes the
// whole join fail.
std::vector<std::string> WithoutEmptySegments(const std::vector<std::string>& segments);
// Whether `path` is a complete MP4 (every top-level box read, "moov" among
// them) with no movie fragment ("moof") and no track whose sample table
// ("stsz" or "stz2") counts a sample.
bool IsEmptyMP4(const std::string& path);

// The paths that name existing, non-empty files, in order.
std::vector<std::string> existingFiles(const std::vector<std::string>& paths);

}  // namespace korvel::recorder
