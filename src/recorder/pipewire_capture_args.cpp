/*
 * Builds, without running anything, the argument list of a GStreamer pipeline that goes from
 * PipeWire frames to a fragmented MP4 file.
 */
#include "recorder/pipewire_capture_args.h"

#include <fmt/format.h>

namespace korvel::recorder {

std::vector<std::string> pipewireScreenArgs(int fd, uint32_t node, int fps, const std::string& out) {
  // Each word is an argument of its own, the "!" links included, so no shell quoting is involved.
  // At 30 fps key-int-max is 60 frames.
  return {"-e",
          "pipewiresrc", fmt::format("fd={}", fd), fmt::format("path={}", node), "do-timestamp=true",
          "keepalive-time=100", "!",
          "videorate", "!", fmt::format("video/x-raw,framerate={}/1", fps), "!",
          "videoconvert", "!", "video/x-raw,format=I420", "!",
          "x264enc", "speed-preset=veryfast", "pass=qual", "quantizer=14", fmt::format("key-int-max={}", fps * 2),
          "!", "h264parse", "!",
          "mp4mux", "fragment-duration=1000", "streamable=true", "!",
          "filesink", "buffer-mode=unbuffered", "location=" + out};
}

}  // namespace korvel::recorder
