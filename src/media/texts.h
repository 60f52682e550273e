// media/texts.h: the error messages of FFmpeg's runs, shared by the code that
// reports them and the tests that check them. "%w" wraps the cause.
#pragma once

namespace korvel::media {

inline constexpr const char* kErrDiskFullPrefix = "no queda espacio en el disco en ";  // + the output folder
inline constexpr const char* kErrProxyFmt = "error generando proxy IA: %w (%s)";  // FFmpeg's output

}  // namespace korvel::media
