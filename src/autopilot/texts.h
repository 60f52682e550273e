// autopilot/texts.h: the texts an Autopilot run shows the user: its progress,
// the questions it asks, why it stopped and its error messages. The formats
// take their values in the order given; "%w" wraps the cause.
#pragma once

namespace korvel::autopilot {

// Progress.
inline constexpr const char* kOpeningBrowserTitle = "Abriendo navegador controlado...";
inline constexpr const char* kOpeningBrowserDetail = "Iniciando Chrome/Edge para el Piloto Automático";
inline constexpr const char* kStartingRecordingTitle = "Iniciando grabación HD...";
inline constexpr const char* kStartingRecordingDetail = "Capturando la ventana maximizada del navegador con DXGI";
inline constexpr const char* kStepTitleFmt = "Piloto Automático · Paso %d de %d";  // step, limit
inline constexpr const char* kReadingPageDetail = "Leyendo elementos visibles en pantalla y consultando a Gemini...";
inline constexpr const char* kExecutingDetailFmt = "Ejecutando %s: %s";  // action, caption
inline constexpr const char* kFinishingTitle = "Finalizando grabación HD...";
inline constexpr const char* kFinishingDetail = "Cerrando navegador y preparando video + guion sincronizado";
inline constexpr const char* kDoneTitle = "¡Piloto Automático completado!";
inline constexpr const char* kDoneDetailFmt = "%d pasos grabados con resaltado exacto al píxel";  // steps

// Errors.
inline constexpr const char* kErrMissingURLOrGoal = "indica la URL de la plataforma y el objetivo del tutorial";
inline constexpr const char* kErrNotWebAddressFmt =
    "el Piloto Automático solo abre direcciones web que empiezan por http:// o https://, no %s";  // address
inline constexpr const char* kErrNoBrowser = "no se encontró Google Chrome ni Microsoft Edge instalado en este equipo";
inline constexpr const char* kErrProfileInUseFmt = "el perfil del navegador está en uso (proceso %d)";  // owner
inline constexpr const char* kErrBrowserStartFmt = "no se pudo iniciar el navegador: %w";
inline constexpr const char* kErrDevToolsFmt = "no se pudo conectar a Chrome DevTools: %w";
inline constexpr const char* kErrTypeFmt = "no se pudo escribir el texto en el campo: %w";
inline constexpr const char* kErrOpenPageFmt = "no se pudo abrir la página de la plataforma: %s";  // why

// Why the browser could not open the start page (from its error code).
inline constexpr const char* kPageHttpError =
    "el servidor respondió con un error (por ejemplo «página no encontrada»): revisa la dirección de la plataforma";
inline constexpr const char* kPageNoAnswer =
    "nadie responde en esa dirección: comprueba que la plataforma esté en marcha y que la dirección sea correcta";
inline constexpr const char* kPageNoHost = "no se encontró el servidor: revisa la dirección y tu conexión a internet";
inline constexpr const char* kPageOffline = "el equipo no tiene conexión a internet: conéctate y vuelve a intentarlo";
inline constexpr const char* kPageTimeout =
    "la plataforma tardó demasiado en responder: vuelve a intentarlo en unos minutos";
inline constexpr const char* kPageCertificate =
    "el certificado de seguridad de la página no es válido: revisa que la dirección sea la correcta";
inline constexpr const char* kPageBadAddress =
    "la dirección no es válida: escríbela completa, por ejemplo https://app.tuempresa.com";
inline constexpr const char* kPageAborted = "la carga de la página se interrumpió: vuelve a intentarlo";
inline constexpr const char* kPageOther =
    "el navegador no pudo cargar la página: revisa la dirección y tu conexión, y vuelve a intentarlo";
inline constexpr const char* kErrRecordingStartFmt = "no se pudo iniciar la grabación del piloto: %w";
inline constexpr const char* kErrRecordingFinishFmt = "error finalizando grabación del piloto: %w";

// Why the step loop ended.
inline constexpr const char* kReasonStepLimit = "Objetivo completado por la IA";
inline constexpr const char* kReasonStopped = "Detenido por el usuario";
inline constexpr const char* kReasonDOMUnreadable = "No se pudo leer el DOM de la página";
inline constexpr const char* kReasonAgentErrorPrefix = "Error consultando al agente IA: ";
inline constexpr const char* kReasonFinished = "Tutorial completado automáticamente por la IA";
inline constexpr const char* kReasonLeftTheWebFmt =
    "La página salió de la web (%s): el Piloto Automático se detuvo sin enviarla a la IA";  // address
// The step, then why the recording could not pause or resume.
inline constexpr const char* kReasonPauseFailedFmt = "Detenido en paso %d: no se pudo pausar la grabación (%s)";
inline constexpr const char* kReasonResumeFailedFmt = "Detenido en paso %d: no se pudo reanudar la grabación (%s)";
// Added to the reason when "script.json" could not be written (why).
inline constexpr const char* kScriptNotSavedFmt = " · el guion no se pudo guardar en el proyecto: %s";
inline constexpr const char* kReasonAddressUnknown =
    "No se pudo comprobar la dirección de la página: el Piloto Automático se detuvo sin enviarla a la IA";

// What the user is asked before a step.
inline constexpr const char* kTitleUserAction = "Autenticación o intervención requerida";
inline constexpr const char* kPromptUserAction =
    "La plataforma requiere que inicies sesión o completes un paso manual en la ventana del navegador. "
    "Cuando termines, pulsa «Continuar Piloto Automático».";
inline constexpr const char* kTitleDestructive = "Confirmación de acción sensible";
// "%s" is the step's caption.
inline constexpr const char* kPromptDestructiveFormat =
    "El agente está por ejecutar una acción sensible (%s). Realízala manualmente o aprueba para continuar.";

// The tutorial a run makes, when the agent names none.
inline constexpr const char* kDefaultTitle = "Tutorial guiado KORVEL Studio";

}  // namespace korvel::autopilot
