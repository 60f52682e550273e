// api/texts.h: the texts the cloud client shows the user: what it refuses to
// send, what the cloud's and the network's failures read as, and the faults of
// an answer. The formats take their values in the order given; "%w" wraps the cause.
#pragma once

namespace korvel::api {

// Before a request.
inline constexpr const char* kEnterPairingCode =
    "ingresa el código seguro generado en tu base de datos de KORVEL Cloud";
inline constexpr const char* kConnectFailedFmt = "no se pudo conectar con KORVEL Cloud: %w";
inline constexpr const char* kOpenFileFailedFmt = "no se pudo abrir %s: %s";  // path, why
inline constexpr const char* kReadFolderFmt = "no se pudo leer %s: es una carpeta";  // path
inline constexpr const char* kInsecureURLFmt =
    "la dirección %s no es segura: la conexión con KORVEL Cloud va siempre por HTTPS "
    "(http:// solo se admite para la nube de desarrollo en este equipo)";  // address
inline constexpr const char* kInvalidURLFmt = "dirección inválida \"%s\": %s";  // address, why
inline constexpr const char* kHttpOnlyFmt = "dirección inválida \"%s\": solo se admiten http y https";  // address

// The network's failures: what went wrong and what to do, in one sentence. The
// address and libcurl's own words go into the error's detail (the job line).
inline constexpr const char* kNetNoHost = "no se encontró el servidor: revisa la dirección y tu conexión a internet";
inline constexpr const char* kNetNoAnswer =
    "el servidor no responde: comprueba tu conexión a internet y que el servidor esté en marcha, y vuelve a "
    "intentarlo";
inline constexpr const char* kNetTimeoutFmt =
    "el servidor no respondió dentro del límite de %s: vuelve a intentarlo en unos minutos";  // seconds
inline constexpr const char* kNetInsecure =
    "no se pudo establecer una conexión segura con el servidor: revisa la dirección y la fecha y hora del equipo";
inline constexpr const char* kNetCut = "se cortó la conexión con el servidor: vuelve a intentarlo";
inline constexpr const char* kNetReadFile = "no se pudo leer el archivo a enviar: comprueba que sigue en su carpeta";
inline constexpr const char* kNetOther = "falló la comunicación con el servidor: vuelve a intentarlo";

// The cloud's answers.
inline constexpr const char* kGatewayTimeoutWithBody =
    "el servidor tardó demasiado en responder (tiempo de espera 504). Intenta nuevamente.";
inline constexpr const char* kGatewayTimeout = "el servidor tardó demasiado en responder (504). Intenta nuevamente.";
inline constexpr const char* kServerErrorFmt = "error del servidor (%d): %s";  // status, text
inline constexpr const char* kHttpErrorFmt = "el servidor respondió con error HTTP %d";  // status
inline constexpr const char* kUnsafeTenantAnsweredFmt =
    "el servidor indicó una dirección de tenant que no se acepta (%s)";  // why
inline constexpr const char* kRedirectRefusedFmt =
    "el servidor quiso llevar la conexión a otra dirección (%s) y el estudio no envía tus credenciales allí: "
    "revisa la dirección del tenant";  // host
inline constexpr const char* kRedirectElsewhereFmt =
    "el servidor redirigió la solicitud a otro servidor (%s) y el estudio no la siguió: revisa la dirección del "
    "tenant";  // host
inline constexpr const char* kTooManyRedirects =
    "el servidor redirigió la solicitud demasiadas veces: vuelve a intentarlo más tarde";
inline constexpr const char* kStalledTransferFmt =
    "la transferencia con el servidor no avanzó en %s: comprueba tu conexión y vuelve a intentarlo";  // seconds
inline constexpr const char* kBodyTooLongFmt =
    "la respuesta del servidor supera el límite de %s: revisa que la dirección sea la de tu servidor de KORVEL "
    "Cloud";  // MB

// Voice clips.
inline constexpr const char* kBadClipFormatFmt = "formato de audio inválido en segmento %d: \"%s\"";  // step, format
inline constexpr const char* kClipTooLongFmt = "audio inválido en segmento %d: el clip supera el límite de %d MB";
inline constexpr const char* kBadClipFmt = "audio inválido en segmento %d: %w";  // step

// Saving a download.
inline constexpr const char* kCreateFileFailedFmt = "no se pudo crear %s: %s";  // path, why
inline constexpr const char* kSaveFileFailedFmt = "no se pudo guardar %s: %s";  // path, why

}  // namespace korvel::api
