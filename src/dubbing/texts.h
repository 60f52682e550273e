// dubbing/texts.h: the fixed messages of the dubbing jobs, their progress
// titles and details and their errors, shared by the code that reports them
// and the tests that check them. "%w" wraps the cause.
#pragma once

namespace korvel::dubbing {

// Spanish error wordings grouped by job, with translation first, then voicing, then rendering; as
// inline constants they can be included from several source files without duplicate definitions.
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
inline constexpr const char* kDubNotFoundFmt = "no se encontró el doblaje para %s: %w";  // language
inline constexpr const char* kDubStepFailedFmt = "error renderizando segmento doblado %d: %w";  // step
inline constexpr const char* kDubJoinFailedFmt = "error uniendo segmentos doblados: %w";

// The dub render's progress; the formats take their values in the order given.
inline constexpr const char* kDubPlanTitleFmt = "Calculando línea de tiempo (%s)...";  // language name
inline constexpr const char* kDubPlanDetailFmt = "Modo %s · %d segmentos";  // mode label, steps
inline constexpr const char* kDubStepTitleFmt = "Renderizando doblaje (%s %s)...";  // flag, name
inline constexpr const char* kDubStepDetailFmt = "Paso %d de %d (%.1fs → %.1fs)";  // step, steps, from, to
inline constexpr const char* kDubStepTempoFmt = " · ajuste ritmo %.2fx";  // tempo
inline constexpr const char* kDubStepFreezeFmt = " · pausa suave +%.1fs";  // held seconds
inline constexpr const char* kDubJoinTitle = "Uniendo segmentos doblados...";
inline constexpr const char* kDubJoinDetailFmt = "Ensamblando versión HD en %s (%.1fs)";  // name, total
inline constexpr const char* kDubBurnTitle = "Quemando subtítulos...";
inline constexpr const char* kDubBurnDetailFmt = "Incrustando subtítulos modernos en %s";  // name
inline constexpr const char* kDubDoneTitleFmt = "¡Video doblado (%s %s) listo!";  // flag, name
inline constexpr const char* kDubDoneDetail = "MP4 HD + SRT + WebVTT generados con éxito";
inline constexpr const char* kSyncFreezeLabel = "Pausa suave inteligente";
inline constexpr const char* kSyncTempoLabel = "Ajuste automático de ritmo (atempo)";

}  // namespace korvel::dubbing
