// eduguide/texts.h: the texts the guide jobs show the user: the progress of
// generation and export, the export's warning and the error messages. The
// formats take their values in the order given; "%w" wraps the cause.
#pragma once

namespace korvel::eduguide {

// Generation.
inline constexpr const char* kLoadingTitle = "Cargando proyecto...";
// Shown as it is, without slots; the texts whose names end in Fmt are the ones that need values.
inline constexpr const char* kLoadingDetail = "Leyendo guion y metadatos de la grabación";
inline constexpr const char* kCloudGuideTitle = "Generando guía y quiz con IA...";
inline constexpr const char* kCloudGuideDetail =
    "Consultando KORVEL Cloud para redactar objetivos, glosario y cuestionario";
inline constexpr const char* kLocalGuideTitle = "Estructurando guía educativa...";
inline constexpr const char* kLocalGuideDetail =
    "Generando pasos ilustrados, objetivos, glosario y cuestionario de repaso";
inline constexpr const char* kFramesTitle = "Extrayendo capturas de pantalla...";
// Step 3 of 8 at 12.34 s reads "Capturando imagen HD del paso 3 de 8 (12.3s)". The "s" after the
// number is literal text.
inline constexpr const char* kFrameDetailFmt = "Capturando imagen HD del paso %d de %d (%.1fs)";  // step, steps, s
inline constexpr const char* kSavingGuideTitle = "Guardando proyecto educativo...";
inline constexpr const char* kSavingGuideDetail = "Persistiendo guía, capturas y cuestionario localmente";
inline constexpr const char* kGuideReadyTitle = "¡Guía y Quiz listos!";
// Both slots are %d, so swapped arguments would still format and only the numbers would be wrong.
inline constexpr const char* kGuideReadyDetailFmt = "%d pasos ilustrados y %d preguntas generadas";  // steps, questions

// Export.
inline constexpr const char* kSavingChangesTitle = "Guardando cambios...";
// The file name is spelled out in the text, so renaming the file means changing this too.
inline constexpr const char* kSavingChangesDetail = "Actualizando edu_guide.json antes de exportar";
inline constexpr const char* kLayoutTitle = "Maquetando guía ilustrada...";
inline constexpr const char* kLayoutDetail = "Incrustando capturas HD, objetivos, pasos y glosario";
inline constexpr const char* kQuizPageTitle = "Generando Quiz Interactivo HTML5...";
inline constexpr const char* kQuizPageDetail = "Creando cuestionario autónomo con evaluación instantánea";
inline constexpr const char* kPdfTitle = "Compilando documento PDF...";
inline constexpr const char* kPdfDetail = "Renderizando manual ilustrado en alta resolución (A4)";
inline constexpr const char* kExportDoneTitle = "¡Exportación completada!";
inline constexpr const char* kExportDoneDetail = "Guía PDF y Quiz Interactivo guardados en tu proyecto";
// The reason goes inside parentheses in mid-sentence, so it should be a short phrase without a
// final full stop. The page named here is the one the user is told to open instead.
inline constexpr const char* kNoPdfWarningFmt =
    "No se pudo generar el PDF automáticamente (%s). Puedes abrir guia_paso_a_paso.html e imprimir a PDF.";  // why

// Errors.
inline constexpr const char* kProjectDirRequired = "carpeta de proyecto requerida";
inline constexpr const char* kSelectProjectFirst = "selecciona una grabación o proyecto primero";
// Names both files because either one would do: the message is for a project that has neither.
inline constexpr const char* kNoScriptNorVideo =
    "este proyecto no tiene guion (script.json) ni video grabado (raw_capture.mp4)";
inline constexpr const char* kNoRecording = "no se encontró el video raw_capture.mp4 en este proyecto";
inline constexpr const char* kNoFFmpegForFrames = "FFmpeg no está disponible para extraer capturas";
// The error both browser searches give when neither the client's search nor the fixed paths yield
// a browser.
inline constexpr const char* kNoPdfBrowser = "no se encontró Chrome ni Edge para renderizar PDF";
// The cause comes last and is wrapped, not just printed, so it stays attached to the error.
inline constexpr const char* kGuidePageSaveFailedFmt = "no se pudo guardar guia_paso_a_paso.html: %w";
inline constexpr const char* kQuizPageSaveFailedFmt = "no se pudo guardar quiz_interactivo.html: %w";
inline constexpr const char* kExportStoppedFmt = "exportación de la guía detenida: %w";
// Takes three values: the time, the wrapped cause and the output in parentheses. At 12.5 s it
// starts "error extrayendo captura en 12.50s:".
inline constexpr const char* kFrameFailedFmt = "error extrayendo captura en %.2fs: %w (%s)";  // s, output
// The variant for a failure that has only a text to give: its second value is a plain string, so
// no cause is wrapped.
inline constexpr const char* kFrameFileFailedFmt = "error extrayendo captura en %.2fs: %s";  // s, why
inline constexpr const char* kFFmpegWroteNoImage = "FFmpeg no escribió ninguna imagen";

}  // namespace korvel::eduguide
