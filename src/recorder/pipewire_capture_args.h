// recorder/pipewire_capture_args.h: the GStreamer command line that records
// one screen segment from a PipeWire stream (the desktop portal's screen cast
// in a Wayland session). Pure; the Wayland screen backend runs what it builds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::recorder {

inline constexpr const char* kGstLaunch = "gst-launch-1.0";

// Arguments of gst-launch-1.0 for the PipeWire node `node` reached through the
// remote descriptor `fd` (as the child sees it). The portal delivers frames only
// when the screen changes: the source repeats the last one every 100 ms and
// videorate makes a constant `fps`. H.264 like the X11 capture (veryfast,
// constant quality 14, a key frame every two seconds), written as fragmented
// MP4 straight to disk, so a capture that dies keeps what it recorded; "-e"
// makes an interrupt finish the file.
std::vector<std::string> pipewireScreenArgs(int fd, uint32_t node, int fps, const std::string& out);

}  // namespace korvel::recorder
