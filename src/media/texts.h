// media/texts.h: the error messages of FFmpeg's runs, shared by the code that
// reports them and the tests that check them. "%w" wraps the cause.
#pragma once

namespace korvel::media {

inline constexpr const char* kErrDiskFullPrefix = "no queda espacio en el disco en ";  // + the output folder
// A video refused at import: what is wrong with the file, and what to do.
inline constexpr const char* kErrNotAVideo =
    "el archivo no se puede leer como video (está dañado, incompleto o no es un video): elige otro archivo o "
    "expórtalo de nuevo desde el programa que lo creó";
inline constexpr const char* kErrVideoCutShort =
    "el video está incompleto (el archivo se cortó antes del final, como una copia o descarga sin terminar): "
    "cópialo o descárgalo de nuevo y vuelve a importarlo";
inline constexpr const char* kErrNoPicture = "el archivo no tiene imagen de video: elige un archivo que tenga video";
inline constexpr const char* kErrProxyFmt = "error generando proxy IA: %w (%s)";  // FFmpeg's output

}  // namespace korvel::media
