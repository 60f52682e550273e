// platform/texts.h: the error messages of the window, the bridge, the data
// protection, the single instance, the Trash and the opening of files,
// shared by the code that reports them and the tests that check them. "%w"
// wraps the cause; a trailing space or colon takes the value after it.
#pragma once

namespace korvel::platform {

// The bridge between the page and the backend.
inline constexpr const char* kErrUnknownMethod = "método desconocido: ";  // + method
inline constexpr const char* kErrBadArgumentsPrefix = "argumentos inválidos para ";  // + method
inline constexpr const char* kErrBadArgumentsSuffix = ": se esperaba una lista JSON";
inline constexpr const char* kErrInternal = "error interno";
inline constexpr const char* kErrBridgeRandom = "no se pudo iniciar el generador aleatorio del puente";
inline constexpr const char* kErrTooManyEventStreams = "demasiadas conexiones de eventos";
inline constexpr const char* kErrBridgeRunning = "el puente ya está en marcha";
inline constexpr const char* kErrBridgePort = "no se pudo abrir el puerto local del puente";
inline constexpr const char* kErrBridgeStart = "no se pudo iniciar el puente local";
inline constexpr const char* kErrHeadTooLarge = "encabezado demasiado grande";
inline constexpr const char* kErrBodyLengthRequired = "la petición debe indicar la longitud de su cuerpo";
inline constexpr const char* kErrBodyTooLarge = "el cuerpo de la petición es demasiado grande";

// The window.
inline constexpr const char* kErrOpenDisplay = "no se pudo abrir la pantalla para la ventana";
inline constexpr const char* kDisplayLost = "KORVEL Studio: se perdió la conexión con la pantalla; el estudio se cierra";
inline constexpr const char* kErrHeadlessShell = "no se pudo preparar el shell sin ventana";

// The recording's controls in the desktop's status area.
inline constexpr const char* kStatusTitle = "KORVEL Studio: grabación";
inline constexpr const char* kStatusRecordingFmt = "● Grabando {}";  // elapsed
inline constexpr const char* kStatusPausedFmt = "En pausa {}";  // elapsed
inline constexpr const char* kStatusPause = "⏸ Pausar (F9)";
inline constexpr const char* kStatusResume = "▶ Reanudar (F9)";
inline constexpr const char* kStatusStop = "■ Detener (F10)";
inline constexpr const char* kStatusRecordingIcon = "Grabando";
inline constexpr const char* kStatusPausedIcon = "En pausa";

// Data protection.
inline constexpr const char* kErrSodiumInit = "protección de datos: no se pudo iniciar libsodium";
inline constexpr const char* kErrKeyDamagedFmt = "clave de protección dañada: %s";  // path
inline constexpr const char* kErrKeyReadFmt = "no se pudo leer la clave de protección: %w";
inline constexpr const char* kErrKeyCreateFmt = "no se pudo crear la clave de protección: %w";
inline constexpr const char* kErrKeyLinkFmt = "no se pudo crear la clave de protección %s: %s";  // path, cause
inline constexpr const char* kErrNotProtected = "el valor no está protegido";
inline constexpr const char* kErrProtectedDamaged = "el valor protegido está dañado";
inline constexpr const char* kErrProtectedForeign =
    "el valor protegido no se puede abrir con la clave de este usuario y equipo";

// The desktop's secret service.
// action ("guardar", "leer", "borrar"), cause
inline constexpr const char* kErrSecretServiceFmt = "servicio de secretos del escritorio: no se pudo %s: %s";
inline constexpr const char* kSecretTokenLabel = "KORVEL Studio: token de acceso a la nube";

// Opening files and addresses with the system's programs.
inline constexpr const char* kOpenerNoProgram = "no hay ningún programa del sistema configurado para abrirlo";
inline constexpr const char* kOpenerNotFound = "el sistema no lo encuentra";
inline constexpr const char* kOpenerFailed = "el programa del sistema no pudo abrirlo";
inline constexpr const char* kErrOpenNotAbsolute = "solo se pueden abrir rutas absolutas o direcciones web";
inline constexpr const char* kErrOpenStartFmt = "no se pudo abrir %s: %w";  // target
inline constexpr const char* kErrOpenExitFmt = "no se pudo abrir %s: %s (%s: %w)";  // target, failure, opener

// One studio per user.
inline constexpr const char* kErrCreatePrefix = "no se pudo crear ";  // + folder
inline constexpr const char* kErrFolderPrefix = "la carpeta ";  // + folder
inline constexpr const char* kErrFolderNotPrivate = " no es privada del usuario";
inline constexpr const char* kErrOpenPrefix = "no se pudo abrir ";  // + lock file
inline constexpr const char* kErrLockPrefix = "no se pudo bloquear ";  // + lock file
inline constexpr const char* kErrLockHeldPrefix = "otro KORVEL Studio tiene el bloqueo ";  // + lock file
inline constexpr const char* kErrLockHeldSuffix = " y no responde";
inline constexpr const char* kErrSocketPathTooLong = "ruta de socket demasiado larga: ";  // + path
inline constexpr const char* kErrCreateSocket = "no se pudo crear el socket";
inline constexpr const char* kErrListenPrefix = "no se pudo escuchar en ";  // + socket
inline constexpr const char* kErrCreatePipe = "no se pudo crear la tubería";

// The desktop application (session bus, notifications, recent files).
inline constexpr const char* kIconName = "korvel-studio";  // also the program's name
inline constexpr const char* kErrApplicationId = "identificador de aplicación inválido: ";  // + id
inline constexpr const char* kErrRegisterApplication = "no se pudo registrar KORVEL Studio en el bus de sesión: ";  // + cause

// The Trash.
inline constexpr const char* kErrMoveToTrashFmt = "no se pudo mover a la Papelera %s: %s";  // path, cause
inline constexpr const char* kErrNotInTrashFmt = "no está en la Papelera: %s";  // path
inline constexpr const char* kErrRestoreExistsFmt = "ya existe %s: no se restauró desde la Papelera";  // path
inline constexpr const char* kErrRestoreFmt = "no se pudo restaurar desde la Papelera %s: %s";  // path, cause
inline constexpr const char* kErrTrashOutsideFmt = "%s no está dentro de %s";  // path, folder
inline constexpr const char* kErrTrashLinkOnWay = "una carpeta del camino es un enlace";
inline constexpr const char* kErrTrashFolder = "no se pudo preparar la carpeta de la Papelera";

}  // namespace korvel::platform
