// project/texts.h: the texts of the project folder's own errors.
#pragma once

namespace korvel::project {

inline constexpr const char* kBadCursorImageFmt = "imagen del puntero no válida (%dx%d, %d píxeles)";

}  // namespace korvel::project
