// recorder/texts.h: the texts the recorder shows the user: why a recording
// cannot start, why it stopped, and what a capture source lacks. The formats
// take their values in the order given ("{}" for fmt, "%s"/"%w" for Errorf).
#pragma once

namespace korvel::recorder {

// Starting and stopping.
inline constexpr const char* kErrAlreadyRecording = "ya hay una grabación en curso";
inline constexpr const char* kErrNotRecording = "no hay ninguna grabación activa";
inline constexpr const char* kErrWaylandOnly =
    "no se puede grabar la pantalla: esta sesión es solo Wayland (no hay servidor X). Inicie una sesión X11 "
    "(o con XWayland) para grabar";
inline constexpr const char* kErrNoXServer =
    "no se puede grabar la pantalla: no hay ningún servidor X disponible (falta DISPLAY)";
inline constexpr const char* kErrLowDiskFmt = "no hay espacio suficiente en el disco para grabar: quedan {} libres";
inline constexpr const char* kErrFFmpegStartFmt = "no se pudo iniciar FFmpeg para grabar: %w";
inline constexpr const char* kErrScreenStart = "no se pudo iniciar la grabación de pantalla: ";  // + why

// The pause and stop keys as the desktop's shortcut settings list them
// (a Wayland session binds them through the portal).
inline constexpr const char* kShortcutPauseDescription = "Pausar o reanudar la grabación";
inline constexpr const char* kShortcutStopDescription = "Detener la grabación";
inline constexpr const char* kShortcutsCanceled = "se canceló la asignación de F9 y F10";

// A recording that ended on its own.
inline constexpr const char* kStoppedCaptureEnded =
    "la grabación se detuvo: la captura de pantalla terminó (";  // why )
inline constexpr const char* kStoppedDiskFilled = "la grabación se detuvo: el disco se llenó";
inline constexpr const char* kStoppedDiskFullFmt =
    "la grabación se detuvo porque el disco está casi lleno (quedan {} libres); lo grabado se guardó";
// A source that stops while the screen is recorded (a lost sound server...).
inline constexpr const char* kSourceLostFmt = "la grabación sigue sin {}";  // the source's note
// The disk filling up: the studio warns before, and keeps what it holds.
inline constexpr const char* kLowSpaceFmt =
    "queda espacio en el disco para unos {} minutos de grabación: libera espacio o la grabación se detendrá sola";
inline constexpr const char* kLowSpaceUnderAMinute =
    "queda espacio en el disco para menos de un minuto de grabación: libera espacio o la grabación se detendrá sola";
inline constexpr const char* kErrNoSpaceToFinishFmt =
    "no queda espacio en el disco para terminar la grabación: se guardaron sus {:.1f} s y se terminará sola en "
    "cuanto liberes espacio";  // seconds kept
inline constexpr const char* kFFmpegEndedFmt = "FFmpeg terminó ({})";  // exit
inline constexpr const char* kFFmpegEndedSilently = "FFmpeg terminó sin decir por qué";

// The click log that could not be written at the end (why): no clicks are counted.
inline constexpr const char* kClickLogNotSavedFmt = "registro de clics: no se pudo guardar events.json ({})";

// What a sound or camera source lacks (after the source's name).
inline constexpr const char* kSourceNoDevice = ": no se eligió ningún dispositivo";
inline constexpr const char* kSourceNoFFmpeg = ": no se pudo iniciar FFmpeg";
inline constexpr const char* kNoSoundServer = "no hay ningún servidor de sonido (PulseAudio o PipeWire) en marcha";
inline constexpr const char* kNoSuchDevice = "el dispositivo no existe";
inline constexpr const char* kDeviceBusy = "el dispositivo está en uso por otro programa";
inline constexpr const char* kDeviceDenied = "no hay permiso para abrir el dispositivo";

// Joining the segments.
inline constexpr const char* kErrNoSegments = "no se grabó ningún segmento";
inline constexpr const char* kErrFinalizeFmt = "no se pudo finalizar %s: %w (%s)";  // file, FFmpeg's cause
inline constexpr const char* kErrJoinPausesFmt = "error uniendo pausas de grabación (%s): %w (%s)";  // file, cause

// The desktop portal (Wayland): its failures, the steps they name, and the
// jobs the connection is made for.
inline constexpr const char* kPortalNoBusFmt = "no hay bus de sesión para {}: {}";  // what for, why
inline constexpr const char* kPortalBusConnect = "no se pudo conectar con el bus de sesión: ";  // + why
inline constexpr const char* kPortalCouldNotFmt = "{} no pudo {}: {}";  // portal, step, why
inline constexpr const char* kPortalNoAnswerFmt = "{} no respondió al {}";  // portal, step
inline constexpr const char* kPortalFailedFmt = "{} falló al {} (respuesta {})";  // portal, step, code
inline constexpr const char* kCastPortal = "el portal de captura de pantalla";
inline constexpr const char* kCastCanceled = "se canceló la elección de la pantalla o ventana que grabar";
inline constexpr const char* kCastAskFor = "pedir la captura de pantalla";
inline constexpr const char* kCastPortalMissing =
    "el portal de captura de pantalla (xdg-desktop-portal) no está disponible: ";  // + why
inline constexpr const char* kCastNotOffered = "el portal de escritorio no ofrece la captura de pantalla";
inline constexpr const char* kCastNoSession = "el portal de captura de pantalla no abrió ninguna sesión";
inline constexpr const char* kCastNoStream = "el portal de captura de pantalla no dio ninguna imagen que grabar";
inline constexpr const char* kCastNoRemote = "el portal no abrió la conexión con PipeWire: ";  // + why
inline constexpr const char* kCastNoRemoteFd = "el portal no entregó la conexión con PipeWire: ";  // + why
inline constexpr const char* kPortalStepSession = "abrir la sesión";
inline constexpr const char* kCastStepSelect = "elegir la pantalla";
inline constexpr const char* kCastStepStart = "empezar la captura";
inline constexpr const char* kShortcutPortal = "el portal de atajos de teclado";
inline constexpr const char* kShortcutsNoSession = "el portal de atajos de teclado no abrió ninguna sesión";
inline constexpr const char* kShortcutsNotOffered = "el portal de escritorio no ofrece atajos de teclado: ";  // + why
inline constexpr const char* kShortcutsStepBind = "asignar F9 y F10";
inline constexpr const char* kErrScreenPrepareFmt = "no se pudo preparar la grabación de la pantalla: %w";
inline constexpr const char* kErrGStreamerStartFmt = "no se pudo iniciar GStreamer para grabar: %w";

}  // namespace korvel::recorder
