// media/wav.h: the length of a WAV clip read straight from its RIFF chunks, so
// narration clips are timed without starting FFmpeg.
#pragma once

#include <string>
#include <string_view>

namespace korvel::media {

// Seconds of sound in the WAV at `path`; 0 when it cannot be measured.
double MeasureWavDuration(const std::string& path);
// The same measure on the file's bytes.
double MeasureWavBytes(std::string_view bytes);

}  // namespace korvel::media
