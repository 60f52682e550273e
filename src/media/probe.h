// media/probe.h: what FFmpeg says about a media file, and the light proxy sent
// for analysis. Probes never fail: a file FFmpeg cannot read gives the neutral
// answer (0 s, 1920x1080, no sound). The text parsers are separate so they can
// be checked without running FFmpeg.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"

namespace korvel::media {

struct Size {
  int width = 1920;
  int height = 1080;
};

// Duration in seconds from FFmpeg's stream description; 0 when unknown.
double ProbeVideoDuration(const base::Context& ctx, const std::string& path);
// Picture size of the first video stream; 1920x1080 when unknown.
Size ProbeVideoDimensions(const base::Context& ctx, const std::string& path);
// Whether the file has an audio stream, asking the FFmpeg at `ffmpeg`.
bool hasAudioStream(const base::Context& ctx, const std::string& ffmpeg, const std::string& path);
// Whether the file is a whole video: a duration, a video and an audio stream.
// Checked before a rendered file takes its final name.
bool HasVideoAndAudioStreams(const base::Context& ctx, const std::string& ffmpeg, const std::string& path);
// Writes the analysis proxy (2 fps, 480 high, no sound) of `input` to `output`.
// `cover` (filters over the recording's own frames, "" for none) draws the
// boxes that hide parts of the picture before anything leaves the machine.
base::Error GenerateProxy(const base::Context& ctx, const std::string& input, const std::string& output,
                          const std::string& cover = "");
// File size in MB of 1048576 bytes; 0 when the file cannot be examined.
double fileSizeMB(const std::string& path);

// The FFmpeg arguments of the proxy, in order.
std::vector<std::string> proxyArgs(const std::string& input, const std::string& output, const std::string& cover = "");
// The arguments of a probe: only an input, so FFmpeg describes it and stops.
std::vector<std::string> ProbeArgs(const std::string& path);

// Parsers of FFmpeg's description text.
double ParseDurationText(std::string_view text);
Size ParseDimensionsText(std::string_view text);
bool MentionsAudio(std::string_view text);
bool DescribesVideoAndAudio(std::string_view text);

}  // namespace korvel::media
