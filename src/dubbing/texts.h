// dubbing/texts.h: the fixed messages of the dubbing jobs, shared by the code
// that reports them and the tests that check them.
#pragma once

namespace korvel::dubbing {

inline constexpr const char* kProjectDirRequired = "carpeta de proyecto requerida";
inline constexpr const char* kSelectProjectFirst = "selecciona una grabación o proyecto primero";
inline constexpr const char* kTranslationCanceled = "traducción cancelada por el usuario";
inline constexpr const char* kDubbingCanceled = "doblaje cancelado por el usuario";
inline constexpr const char* kNoScriptForDub =
    "este proyecto aún no tiene guion (script.json). Conecta tu tenant de KORVEL Cloud para analizar y doblar el "
    "video automáticamente";

inline constexpr const char* kNoSegmentsToVoice = "no hay segmentos en este idioma para narrar";
inline constexpr const char* kNothingToVoice = "los segmentos seleccionados no tienen texto para narrar";
inline constexpr const char* kVoicesCanceled = "generación de voces cancelada por el usuario";
// Why the voicing stopped, then why the clips made so far were not saved.
inline constexpr const char* kVoicesNotSavedFmt = "%w; las voces ya generadas no se pudieron guardar: %w";

inline constexpr const char* kFFmpegMissing = "no se encontró FFmpeg en el equipo";
inline constexpr const char* kNoSegmentsToRender = "se necesita al menos un segmento para renderizar el doblaje";
inline constexpr const char* kNoRawCapture = "no se encontró raw_capture.mp4 en este proyecto";
inline constexpr const char* kRenderCanceled = "renderizado de doblaje cancelado por el usuario";

}  // namespace korvel::dubbing
