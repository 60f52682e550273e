// recorder/pipewire_capture_args.h: the GStreamer command line that records
// one screen segment from a PipeWire stream (the desktop portal's screen cast
// in a Wayland session), and the FFmpeg one that keeps a segment's last
// frame for the next. Pure; the Wayland screen backend runs what they build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::recorder {

inline constexpr const char* kGstLaunch = "gst-launch-1.0";
// The last frame of a Wayland segment, kept beside the segments for the next.
inline constexpr const char* kLastFrameFile = "capture_last_frame.png";

// Arguments of gst-launch-1.0 for the PipeWire node `node` reached through the
// remote descriptor `fd` (as the child sees it). The portal delivers frames only
// when the screen changes: the source repeats the last one every 100 ms and
// videorate makes a constant `fps`. H.264 like the X11 capture (veryfast,
// constant quality 14, a key frame every two seconds), written as fragmented
// MP4 straight to disk, so a capture that dies keeps what it recorded; "-e"
// makes an interrupt finish the file.
//
// A new connection to a cast whose screen has not changed since its last
// frame gets no frame at all. With `still` (a PNG of the screen as the last
// segment ended) the cast's frames are laid over that picture, so the segment
// shows it until the screen changes instead of staying empty.
std::vector<std::string> PipewireScreenArgs(int fd, uint32_t node, int fps, const std::string& out,
                                            const std::string& still = "");

// Arguments of FFmpeg that write the last frame of the finished segment
// `segment` to the PNG `png` (each frame of the last 0.3 s over the one
// before).
std::vector<std::string> SegmentLastFrameArgs(const std::string& segment, const std::string& png);

}  // namespace korvel::recorder
