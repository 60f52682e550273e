// render/texts.h: the texts the render shows the user, its progress titles
// and details and its error messages, in one place. The formats take their
// values in the order given; "%w" wraps the cause.
#pragma once

namespace korvel::render {

// Progress.
inline constexpr const char* kTimelineTitle = "Preparando línea de tiempo...";
inline constexpr const char* kTimelineDetailFmt = "Calculando sincronización de %d pasos y subtítulos SRT";  // steps
inline constexpr const char* kIntroTitle = "Generando Intro de marca...";
inline constexpr const char* kIntroDetail = "Aplicando colores y logo del Kit de Marca";
inline constexpr const char* kRenderTitle = "Renderizando segmentos HD localmente...";
inline constexpr const char* kStepDetailFmt = "Paso %d de %d (%.1fs → %.1fs)";  // step, steps, from, to
inline constexpr const char* kStepFreezeDetailFmt = " · pausa suave +%.1fs para completar voz";  // held seconds
inline constexpr const char* kOutroTitle = "Generando Outro de marca...";
inline constexpr const char* kOutroDetail = "Creando cierre institucional del Kit de Marca";
inline constexpr const char* kJoinTitle = "Ensamblando video HD final...";
inline constexpr const char* kJoinDetailFmt =
    "Uniendo %d clips con sincronización continua (%.1fs totales)";  // clips, s
inline constexpr const char* kDoneTitle = "¡Video HD listo!";
inline constexpr const char* kDoneDetail = "Ensamblado completado con éxito";

// Chapters: the brand intro's, and a step's without a caption.
inline constexpr const char* kIntroChapterTitle = "Introducción";
inline constexpr const char* kStepChapterFmt = "Paso %d";  // step number
inline constexpr const char* kChaptersWriteFailedFmt = "no se pudo escribir chapters.vtt: %w";

// Errors.
inline constexpr const char* kNoSegments = "se necesita al menos un segmento para renderizar";
inline constexpr const char* kFFmpegMissing = "no se encontró FFmpeg en el equipo";
inline constexpr const char* kBrandCardFailedFmt = "error generando tarjeta de marca: %w";
inline constexpr const char* kBrandClipFailedFmt = "error normalizando clip de marca: %w";
inline constexpr const char* kWriteFileFailedFmt = "no se pudo escribir %s: %w";  // file name
inline constexpr const char* kStepFailedFmt = "error renderizando segmento %d: %w";  // step
inline constexpr const char* kJoinFailedFmt = "error ensamblando video final: %w";
inline constexpr const char* kWorkFolderFailed = "no se pudo crear la carpeta de trabajo en ";  // + folder: cause
inline constexpr const char* kDiskFull = "no queda espacio en el disco en ";  // + folder
inline constexpr const char* kWriteFailed = "no se pudo escribir ";  // + name: cause
inline constexpr const char* kIncompleteVideo = "el archivo escrito no es un video completo";
inline constexpr const char* kSaveFailed = "no se pudo guardar ";  // + name: cause
inline constexpr const char* kErrOutsideProject = "ruta fuera de la carpeta del proyecto";

}  // namespace korvel::render
