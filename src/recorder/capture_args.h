// recorder/capture_args.h: the FFmpeg command lines of one recording segment,
// per source, for both capture backends: desktop duplication and DirectShow on
// Windows, x11grab, PulseAudio and video4linux here. Pure functions; the
// session runs what they build.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "recorder/windows.h"

namespace korvel::recorder {

using Args = std::vector<std::string>;

// "capture_seg_001.mp4" for ("capture_seg", 1, ".mp4").
std::string SegmentFileName(const std::string& stem, int n, const std::string& ext);

// Windows (as the desktop-duplication backend expects them). Screen: the frame rate as given (already defaulted), the pointer drawn unless
// hidden, the window rectangle when one is captured.
Args WindowsScreenArgs(int fps, bool hideMouse, const std::optional<WindowBounds>& bounds, const std::string& out);
Args WindowsWebcamArgs(const std::string& camera, const std::string& out);
Args WindowsMicArgs(const std::string& device, const std::string& out);
Args WindowsSystemAudioArgs(const std::string& device, const std::string& out);

// Linux, written crash-safe (fragmented MP4, see capture_args.cpp). `screen`
// is the X display (":0"); `camera` a device node, the audio ones PulseAudio
// source names.
Args LinuxScreenArgs(const std::string& screen, int fps, bool hideMouse, const std::optional<WindowBounds>& bounds,
                     const std::string& out);
Args LinuxWebcamArgs(const std::string& camera, const std::string& out);
Args LinuxMicArgs(const std::string& source, const std::string& out);
Args LinuxSystemAudioArgs(const std::string& source, const std::string& out);

}  // namespace korvel::recorder
