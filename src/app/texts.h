// app/texts.h: the texts the application's own jobs show the user: the
// progress of the analysis, the narration, the import and the publication,
// the names of the long jobs and how a cancelled one ends, the file dialogs
// and the error messages. The formats take their values in the order given;
// "%w" wraps the cause.
#pragma once

namespace korvel::app {

// Analysis.
inline constexpr const char* kMeasuringTitle = "Midiendo video...";
inline constexpr const char* kMeasuringDetail = "Calculando duración exacta para sincronización continua";
inline constexpr const char* kProxyTitle = "Generando proxy IA...";
// The 480p size is written into this text and again into kImportProxyDetail, so a change of the
// proxy's size has to reach both.
inline constexpr const char* kProxyDetail = "Preparando copia 480p antes de subir a KORVEL Cloud";
inline constexpr const char* kAnalyzingTitle = "Analizando con Gemini en KORVEL Cloud...";
// Two floating-point values, size before duration: 12.5 and 61.26 show as "12.50 MB · 61.3s". Both
// have the same type, so swapping them compiles and shows the seconds as megabytes.
inline constexpr const char* kAnalyzingDetailFmt =
    "Subiendo proxy (%.2f MB · %.1fs) al servidor y redactando guion paso a paso";  // MB, seconds
inline constexpr const char* kScriptReceivedTitle = "¡Guion recibido!";
// Takes one int, the number of steps in the script received.
inline constexpr const char* kScriptReceivedDetailFmt = "%d pasos sincronizados listos para revisar";  // steps

// Narration.
inline constexpr const char* kNarratingTitle = "Generando narración IA...";
// Two ints and then a string: 2, 5 and a voice name give "paso 2 de 5" with the voice in
// parentheses. The first int is the position in the run and the second the total; swapped, they
// still compile and read "5 de 2".
inline constexpr const char* kNarratingDetailFmt = "Sintetizando voz del paso %d de %d (%s) en KORVEL Cloud";  // voice
inline constexpr const char* kVoicesReadyTitle = "¡Voces listas!";
inline constexpr const char* kVoicesReadyDetailFmt = "%d clips WAV descargados localmente";  // clips
inline constexpr const char* kErrNoSegmentsToNarrate = "no hay segmentos para narrar";
// "%w" is not a printf conversion, so this format needs the formatter that knows how to wrap an
// error. The number is the step's id, which need not match the running position that
// kNarratingDetailFmt shows.
inline constexpr const char* kErrNarrationStepFmt = "error en el paso #%d: %w";  // step id

// Remembered page choices.
inline constexpr const char* kErrPageChoicesShape =
    "las opciones de la página deben ser pares nombre-valor sencillos (sí/no, número o texto corto)";

// Publication.
inline constexpr const char* kPublishingTitle = "Subiendo video final a KORVEL Cloud...";
// One decimal is enough for a file this large: 48.27 shows as "48.3 MB".
inline constexpr const char* kPublishingDetailFmt = "Transfiriendo %.1f MB al banco de medios de tu tenant";  // MB
inline constexpr const char* kPublishedTitle = "¡Publicado en KORVEL Cloud!";
// Kept apart from kPublishedTitle so that a video which was only stored or scheduled is not
// announced as already published.
inline constexpr const char* kSentTitle = "¡Enviado a KORVEL Cloud!";  // a draft, a schedule, the library
inline constexpr const char* kPublishedDetail = "Video registrado correctamente en tu tenant";
// The rule covers publishing now and scheduling alike; the wording leaves out a draft and a copy
// sent to the library.
inline constexpr const char* kErrPublishNoAccounts =
    "elige al menos una cuenta social para publicar ahora o programar la publicación";
inline constexpr const char* kErrScheduleNoDate = "indica la fecha y hora de la publicación programada";

// Import.
inline constexpr const char* kImportDialogTitle = "Seleccionar video para narrar con IA";
// The patterns in parentheses are text for the user to read. They name four containers, one more
// than kBrandClipFilterName, which leaves out webm; the label and the patterns a dialog really
// applies have to agree.
inline constexpr const char* kImportFilterName = "Videos (*.mp4, *.mov, *.mkv, *.webm)";
inline constexpr const char* kImportingTitle = "Importando video...";
inline constexpr const char* kImportingDetail = "Preparando archivo en tu espacio local de KORVEL Studio";
inline constexpr const char* kImportProxyTitle = "Generando copia liviana para IA...";
inline constexpr const char* kImportProxyDetail = "Creando proxy 480p para análisis rápido con Gemini";
inline constexpr const char* kImportedTitle = "¡Video importado!";
inline constexpr const char* kImportedDetail = "Listo para reproducir y analizar con IA";
inline constexpr const char* kErrCopyVideoFmt = "no se pudo copiar el video: %w";
// The wrapped cause comes first and the converter's own output second, inside the parentheses. The
// order matters because the two conversions take different kinds of value: an error and a string.
inline constexpr const char* kErrConvertVideoFmt = "no se pudo convertir el video a MP4: %w (%s)";  // FFmpeg's output

// Brand kit.
inline constexpr const char* kBrandClipDialogTitle = "Seleccionar video de ";  // + "INTRO" or "OUTRO"
inline constexpr const char* kBrandClipFilterName = "Videos (*.mp4, *.mov, *.mkv)";
inline constexpr const char* kBrandLogoDialogTitle = "Seleccionar logo de marca";
inline constexpr const char* kBrandLogoFilterName = "Imágenes (*.png, *.jpg, *.jpeg, *.webp)";
// The status is the whole explanation here, so there is no "%w": 404 gives "HTTP 404 descargando
// logo".
inline constexpr const char* kErrLogoDownloadFmt = "HTTP %d descargando logo";  // status
// The limit is spelled out in the words and is not a value, so a change of the limit must be made
// here as well. The path goes last, where its length does not break up the sentence.
inline constexpr const char* kErrLogoTooLargeFmt = "el logo elegido pesa más de 10 MB: %s";  // path
inline constexpr const char* kErrLogoReadFmt = "no se pudo leer el logo elegido: %w";

// A second job of a busy project, a recovered recording, a page argument of the wrong kind.
inline constexpr const char* kBusyProjectFmt =
    "ya hay un trabajo en curso en este proyecto ({}): espera a que termine o cancélalo antes de iniciar otro";  // job
// Braces mark the values here, as in std::format, while most formats above use percent signs. A
// printf-style call would print the braces as they stand. A length of 12.34 shows as "12.3 s".
inline constexpr const char* kRecoveredFmt = "Se recuperó una grabación interrumpida: {} ({:.1f} s)";  // folder, s
// Three values in a fixed order: an int, a string and the wrapped cause. Position 2 of a method
// named Save would read "argumento 2 de Save no válido", followed by the cause.
inline constexpr const char* kBadArgumentFmt = "argumento %d de %s no válido: %w";  // position, method

// The long jobs, as named in the message that refuses a second one.
inline constexpr const char* kJobRender = "render";
// These names fill the parentheses of kBusyProjectFmt, giving "(render de doblaje)" for this one.
// That is why they are lower-case noun phrases without an article or a final stop.
inline constexpr const char* kJobDubRender = "render de doblaje";
inline constexpr const char* kJobAnalysis = "análisis";
inline constexpr const char* kJobGuideExport = "exportación de la guía";
inline constexpr const char* kJobNarration = "narración";
// How a job stopped by CancelJob ends.
inline constexpr const char* kRenderCanceled = "renderizado cancelado por el usuario";
// A cancelled job ends with a text that names the user as the reason, so it does not read like a
// failure.
inline constexpr const char* kAnalysisCanceled = "análisis cancelado por el usuario";
inline constexpr const char* kNarrationCanceled = "proceso de narración cancelado por el usuario";
inline constexpr const char* kGuideExportCanceled = "proceso de exportación de la guía cancelado por el usuario";
// Generating the guide and exporting it are separate pieces of work, so each has its own ending.
// This text and the ones below it belong to work that has no name among the kJob texts above.
inline constexpr const char* kGuideGenerationCanceled = "generación de la guía cancelada por el usuario";
inline constexpr const char* kPublishCanceled = "publicación cancelada por el usuario";
inline constexpr const char* kAccountInfoCanceled = "consulta de la cuenta cancelada por el usuario";
inline constexpr const char* kImportCanceled = "importación del video cancelada por el usuario";
inline constexpr const char* kLoginCanceled = "inicio de sesión cancelado por el usuario";
inline constexpr const char* kBrandSyncCanceled = "sincronización del kit de marca cancelada por el usuario";

// Recording, session and Autopilot.
// The one line the studio ends with when its display goes away.
inline constexpr const char* kDisplayLostFmt = "KORVEL Studio: se perdió la conexión con la pantalla %s";  // screen
// Takes the place of kDisplayLostFmt when a recording was running and could be kept; the folder
// follows the display's name, so the user knows where to look.
inline constexpr const char* kDisplayLostKeptFmt =
    "KORVEL Studio: se perdió la conexión con la pantalla %s; la grabación se guardó en %s";  // screen, folder
// A tail, not a message: it opens with "; " so that it can be joined straight onto the cause with
// nothing in between.
inline constexpr const char* kNothingLeftToPlay = "; no quedó nada que reproducir";  // after the cause
inline constexpr const char* kErrSaveSessionFmt = "no se pudo guardar la sesión local: %w";
inline constexpr const char* kAutopilotAlreadyRunning =
    "ya hay un Piloto Automático en curso: detenlo o espera a que termine antes de iniciar otro";
// RestoreFromTrash returns this when no restore effect is set, but only after the path has been
// resolved, so a bad path gives its own error first. Without a moveToTrash effect, removeToTrash
// deletes the folder outright, which is why the text says there is nothing to restore.
inline constexpr const char* kErrNoTrash = "la Papelera no está disponible: no hay nada que restaurar";

// The local media the page plays.
inline constexpr const char* kMediaPathRequired = "ruta requerida";
inline constexpr const char* kMediaBaseUnavailable = "directorio base no disponible";
// Carries neither the path nor a cause, so the answer does not tell the page what was found there.
inline constexpr const char* kMediaAccessDenied = "acceso denegado";

// The projects folder.
inline constexpr const char* kErrProjectsNotFolderFmt =
    "no se pudo leer la carpeta de proyectos %s: no es una carpeta";  // folder
// ListProjectsIn fills this when the folder exists but cannot be listed. Both values are C
// strings, the folder as the caller gave it and the text of the system error. The cause goes in
// with "%s" and not "%w", so the new error holds only its words.
inline constexpr const char* kErrProjectsReadFmt = "no se pudo leer la carpeta de proyectos %s: %s";  // folder, cause

// The command line.
inline constexpr const char* kErrDemoCloudMissing = "falta la dirección después de --demo-cloud";
// A prefix, not a format: there is no placeholder, and the closing colon and space are there for
// the option joined to its end.
inline constexpr const char* kErrUnknownOption = "opción desconocida: ";  // + the option
inline constexpr const char* kErrAutomationNotDriver = "--automation solo se admite cuando lo inicia WebKitWebDriver";
// PUERTO is literal text that stands for the port in the example; the address that was refused is
// joined after the final colon and space.
inline constexpr const char* kErrDemoCloudNotLocal =
    "--demo-cloud espera una nube de desarrollo local (http://127.0.0.1:PUERTO): ";  // + the address
// One literal made of adjacent pieces, so each line carries its own newline and a missing one
// would run two lines together. Descriptions start after 25 characters, and continuation lines are
// indented to match. Scripts can depend on the output streams and exit statuses promised here. The
// job names and sync modes are repeated in kErrBatchUnknownJob and kErrBatchSyncMode, so a new one
// has to be added in both places.
inline constexpr const char* kUsage =
    "uso: korvel-studio [opciones]\n"
    "     korvel-studio render|dub|guide PROYECTO [opciones del trabajo]\n"
    "\n"
    "KORVEL Studio convierte grabaciones de pantalla en tutoriales narrados.\n"
    "Sin opciones abre la ventana del estudio (una por usuario: una segunda\n"
    "ejecución trae al frente la ventana abierta).\n"
    "\n"
    "Opciones:\n"
    "  -h, --help             muestra esta ayuda y termina\n"
    "  -V, --version          muestra la versión y termina\n"
    "  --demo-cloud URL       ofrece en «Conexión Tenant» el botón «Probar con la nube\n"
    "                         de demostración», conectado a la nube de desarrollo local\n"
    "                         en URL (http://127.0.0.1:PUERTO; lo usa scripts/run.sh)\n"
    "\n"
    "Trabajos por lotes (para scripts y CI): hacen sin ventana lo mismo que la\n"
    "pantalla, sin tocar un estudio abierto; el avance sale por la salida de\n"
    "errores, los archivos hechos por la salida estándar, y el estado de salida\n"
    "es 0 si el trabajo terminó bien y 1 si falló. PROYECTO es la carpeta del\n"
    "proyecto o su nombre dentro de ~/Videos/KORVEL Studio.\n"
    "  render PROYECTO        monta el video final con el guion y las voces del\n"
    "                         proyecto y los efectos de su último render\n"
    "    --output ARCHIVO     nombre del video en la carpeta (tutorial_final.mp4)\n"
    "    --title TEXTO        título de la cortinilla de entrada\n"
    "    --subtitles, --highlight, --zoom\n"
    "                         añade subtítulos, recuadros o zoom en los clics\n"
    "  dub PROYECTO --lang CÓDIGO [--sync freeze|fit_speed] [--subtitles]\n"
    "                         monta el video doblado de un doblaje con voces\n"
    "  guide PROYECTO [--quiz] [--answers]\n"
    "                         exporta la guía (HTML, cuestionario y PDF)\n";
// The batch command line (app/batch_command.h).
inline constexpr const char* kErrBatchUnknownJob = "trabajo desconocido: se espera render, dub o guide";
// The brace takes the option as typed: "--lang" with nothing after it gives "falta el valor
// después de --lang".
inline constexpr const char* kErrBatchValueMissingFmt = "falta el valor después de {}";  // option
// Job first, option second. Both are strings, so the wrong order would compile: "guide" and
// "--zoom" must read "opción desconocida para guide: --zoom".
inline constexpr const char* kErrBatchUnknownOptionFmt = "opción desconocida para {}: {}";  // job, option
// The second value is the extra argument, not the project already accepted: with "guide A B" the
// text ends in "sobra: B".
inline constexpr const char* kErrBatchTwoProjectsFmt = "{} trabaja con un solo proyecto; sobra: {}";  // job, argument
// The job completes a command the user can copy: "dub" gives "korvel-studio dub PROYECTO", where
// PROYECTO stays as literal text.
inline constexpr const char* kErrBatchNoProjectFmt = "falta el proyecto: korvel-studio {} PROYECTO";  // job
inline constexpr const char* kErrBatchNoLanguage = "falta el idioma del doblaje: --lang CÓDIGO (por ejemplo --lang en)";
// The two modes are spelled exactly as they must be typed, as in kUsage; the refused value is
// joined at the end.
inline constexpr const char* kErrBatchSyncMode = "--sync espera freeze o fit_speed: ";  // + value
// Only a bare file name is accepted, in line with kUsage, where the video is named inside the
// project's folder.
inline constexpr const char* kErrBatchOutputName = "--output espera un nombre de archivo sin carpetas: ";  // + value
inline constexpr const char* kErrBatchNoSuchProject = "no existe la carpeta del proyecto: ";  // + folder
// Names the screen where the missing script is made, because the batch render starts from an
// existing script. The quoted name has to follow that screen's title.
inline constexpr const char* kErrBatchNoScript =
    "el proyecto no tiene guion: créalo en «Guion y Voz IA» antes de renderizar: ";  // + folder
inline constexpr const char* kErrBatchNoGuide =
    "el proyecto no tiene guía: genérala en «Guía educativa» antes de exportarla: ";  // + folder

// The desktop notifications at the end of a long job (app/job_notices.h).
inline constexpr const char* kNoticeTookFmt = "Terminó en {}.";  // "42 s", "3 min 05 s"
// Ten pairs start here, one title for success and one for failure for each job, so a new job needs
// both. They hold no placeholders; the time taken is a sentence of its own in kNoticeTookFmt.
inline constexpr const char* kNoticeAnalysisDone = "Guion listo";
inline constexpr const char* kNoticeAnalysisFailed = "El análisis del video falló";
inline constexpr const char* kNoticeNarrationDone = "Narración lista";
inline constexpr const char* kNoticeNarrationFailed = "La narración falló";
inline constexpr const char* kNoticeRenderDone = "Video final listo";
inline constexpr const char* kNoticeRenderFailed = "El render del video falló";
inline constexpr const char* kNoticePublishDone = "Publicación terminada";
inline constexpr const char* kNoticePublishFailed = "La publicación falló";
inline constexpr const char* kNoticeAutopilotDone = "Autopilot terminado";
inline constexpr const char* kNoticeAutopilotFailed = "El Autopilot se detuvo con un error";
// A dub passes through three jobs, translation, voices and render, and each has its own pair so
// the user can tell which stage ended.
inline constexpr const char* kNoticeTranslateDone = "Traducción del doblaje lista";
inline constexpr const char* kNoticeTranslateFailed = "La traducción del doblaje falló";
inline constexpr const char* kNoticeDubVoicesDone = "Voces del doblaje listas";
inline constexpr const char* kNoticeDubVoicesFailed = "Las voces del doblaje fallaron";
inline constexpr const char* kNoticeDubRenderDone = "Video doblado listo";
inline constexpr const char* kNoticeDubRenderFailed = "El render del doblaje falló";
inline constexpr const char* kNoticeGuideDone = "Guía lista";
inline constexpr const char* kNoticeGuideFailed = "La guía falló";
inline constexpr const char* kNoticeGuideExportDone = "Guía exportada";
inline constexpr const char* kNoticeGuideExportFailed = "La exportación de la guía falló";

// "Acerca de / Copiar diagnóstico" (app/diagnostics.h).
inline constexpr const char* kDiagHidden = "[oculto]";
inline constexpr const char* kDiagUnknown = "desconocido";
inline constexpr const char* kDiagSystem = "Sistema";
inline constexpr const char* kDiagSession = "Sesión";
// A value shown beside a label, like kDiagUnknown and kDiagDisconnected, which is why it starts in
// lower case while the labels start with a capital.
inline constexpr const char* kDiagNotFound = "no encontrado";
inline constexpr const char* kDiagBrowser = "Navegador (Autopilot y PDF)";
inline constexpr const char* kDiagCloud = "Nube";
inline constexpr const char* kDiagDisconnected = "sin conectar";
inline constexpr const char* kDiagProjects = "Proyectos";
inline constexpr const char* kDiagJobLines = "Últimos trabajos";
// The parentheses set this apart from a real job line, and the wording limits the list to the
// current run of the studio.
inline constexpr const char* kDiagNoJobs = "(ninguno desde que se abrió el estudio)";
// The install hints start in lower case so that they can follow another text. They name apt
// packages, so they fit Debian, Ubuntu and their relatives.
inline constexpr const char* kFFmpegInstallHint = "instálalo con: sudo apt install ffmpeg";
inline constexpr const char* kBrowserInstallHint = "instálalo con: sudo apt install chromium";
inline constexpr const char* kXdgOpenInstallHint = "instálalo con: sudo apt install xdg-utils";
// Unlike the hints above, this one opens with its condition, since the tool is named only for
// recording under Wayland.
inline constexpr const char* kGStreamerInstallHint = "para grabar en Wayland: sudo apt install gstreamer1.0-tools";

// The desktop's word on the studio itself.
inline constexpr const char* kHeadlessFallbackFmt =
    "KORVEL Studio: no se pudo abrir la pantalla %s; sigue sin ventana: abre en un navegador la dirección "
    "que se muestra abajo.\n";  // display name

// Editing the script by step (app/script_edit_service.h).
inline constexpr const char* kErrEditUnknownKind = "edición de guion desconocida";
inline constexpr const char* kErrEditNoSuchStep = "ese paso no existe en el guion";
inline constexpr const char* kErrEditNoSuchTarget = "no se puede mover el paso a esa posición";
// One text serves cuts and boxes alike, so it does not say which of the two was asked for.
inline constexpr const char* kErrEditNoSuchMark = "ese corte o recuadro no existe en el paso";
// What counts is the part of the range inside the step: for a step from 10 to 14 s, a range from
// 20 to 22 s leaves nothing, just like one of zero length.
inline constexpr const char* kErrEditEmptyRange = "el tramo elegido no tiene duración dentro del paso";
// Differs from kErrEditEmptyRange: the cut itself has a length, but together with what is already
// cut it would leave no picture to show.
inline constexpr const char* kErrEditNoPictureLeft = "el corte dejaría el paso sin imagen";
inline constexpr const char* kErrEditSplitOutside = "elige un punto de división dentro del paso, lejos de sus extremos";
// Adjacent means following one another in the recording, which is not the same as being neighbours
// in the script once steps have been moved.
inline constexpr const char* kErrEditNotAdjacent = "solo se pueden unir pasos seguidos en la grabación";
inline constexpr const char* kErrEditLastStep = "el guion necesita al menos un paso";
// The counterpart of kErrEditEmptyRange for an area: only the part of the box that lies within the
// picture counts.
inline constexpr const char* kErrEditEmptyBox = "el recuadro de ocultación no tiene área dentro de la imagen";
inline constexpr const char* kErrEditFailedFmt = "no se pudo guardar la edición del guion: %w";
// A half success: the box was applied, but the copy meant for analysis is still there and may show
// what the box covers. The cause sits in the middle, in parentheses, so that the sentence can end
// with what the user has to do.
inline constexpr const char* kErrProxyKeptFmt =
    "la zona quedó tapada, pero la copia para el análisis no se pudo borrar (%w): bórrala antes de analizar";
// Undo, redo and the edit itself have separate texts, so the user can tell which of the three was
// not saved.
inline constexpr const char* kErrUndoFailedFmt = "no se pudo deshacer la edición del guion: %w";
inline constexpr const char* kErrRedoFailedFmt = "no se pudo rehacer la edición del guion: %w";

// Matches the promise in kUsage: one studio per user, and a second run brings the open window to
// the front.
inline constexpr const char* kAlreadyOpen = "KORVEL Studio ya está abierto: se muestra su ventana.";

// The script editor's view of a step and its recorded voice (app/step_media_service.h).
inline constexpr const char* kErrStepNotFoundFmt = "el paso #%d no existe en el guion";  // step id
inline constexpr const char* kErrStepMediaFFmpeg = "no se encontró FFmpeg en el equipo";
// The step's id goes first and the wrapped cause second, the same order as in kErrStepWaveformFmt.
inline constexpr const char* kErrStepThumbnailsFmt = "no se pudieron sacar las miniaturas del paso #%d: %w";
inline constexpr const char* kErrStepWaveformFmt = "no se pudo leer la voz del paso #%d: %w";
inline constexpr const char* kErrStepWaveformFormat = "el clip de voz no es un WAV legible";
// This and the next text are the two sides of one rule: a voice recording cannot start while
// another runs, and there is nothing to stop when none does.
inline constexpr const char* kErrVoiceRecordingBusy = "ya se está grabando una voz: detén esa grabación primero";
inline constexpr const char* kErrVoiceRecordingNone = "no hay ninguna grabación de voz en curso";
inline constexpr const char* kErrVoiceRecordingStartFmt = "no se pudo grabar el micrófono: %w";
// Separate from kErrVoiceRecordingStartFmt: here the microphone gives no sound, so there is no
// cause to wrap.
inline constexpr const char* kErrVoiceNoSound = "el micrófono no entrega sonido";
inline constexpr const char* kErrVoiceTooShort = "la grabación de voz quedó vacía: habla unos segundos antes de detenerla";
inline constexpr const char* kErrVoiceSaveFmt = "no se pudo guardar la voz grabada: %w";

}  // namespace korvel::app
