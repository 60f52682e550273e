// media/ffmpeg.h: which FFmpeg the renderers run. A copy shipped beside the
// studio's executable wins over the one on PATH; nothing is cached, so an FFmpeg
// installed while the studio runs is found on the next call.
#pragma once

#include <string>

namespace korvel::media {

// The program's file name beside the executable ("ffmpeg.exe" on Windows).
#ifdef _WIN32
inline constexpr const char* kFFmpegFileName = "ffmpeg.exe";
#else
inline constexpr const char* kFFmpegFileName = "ffmpeg";
#endif

// Full path of the FFmpeg to run, or "" when there is none.
std::string DetectFFmpeg();

// The same search with the executable's folder given ("" when unknown), so the
// rule can be exercised without moving the test binary.
std::string DetectFFmpegFrom(const std::string& executableDir);

}  // namespace korvel::media
