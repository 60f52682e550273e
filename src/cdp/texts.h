// cdp/texts.h: the error messages of the controlled browser and its pages,
// shared by the code that reports them and the tests that check them. "%w"
// wraps the cause; a trailing colon takes the value after it.
#pragma once

namespace korvel::cdp {

// The text of every error caused by the browser going away.
inline constexpr const char* kBrowserClosed = "el navegador se cerró";

// Starting the browser.
inline constexpr const char* kErrBadBase64 = "datos Base64 no válidos del navegador";
inline constexpr const char* kErrNoBrowserPath = "falta la ruta del navegador";
inline constexpr const char* kErrNoProfileDir = "falta la carpeta de perfil del navegador";
inline constexpr const char* kErrNoConnection = "no se pudo crear la conexión con el navegador";
inline constexpr const char* kErrClosedAtStart = "el navegador se cerró al iniciar";
inline constexpr const char* kErrClosedAtStartPrefix = "el navegador se cerró al iniciar (";  // + output + ")"

// The pages.
inline constexpr const char* kErrCreateNoTarget = "Target.createTarget: respuesta sin targetId";
inline constexpr const char* kErrNoTargetInfo = "Target.getTargetInfo: respuesta sin targetInfo";
inline constexpr const char* kErrPdfNoStream = "Page.printToPDF: respuesta sin stream";
inline constexpr const char* kErrAttachNoSession = "Target.attachToTarget: respuesta sin sessionId";
inline constexpr const char* kErrPageClosedLoading = "la página se cerró antes de terminar de cargar";
inline constexpr const char* kNoBrowser = "la página no pertenece a ningún navegador";
inline constexpr const char* kErrJavaScript = "error de JavaScript en la página: ";  // + the exception
inline constexpr const char* kErrNoGlobalObject = "Runtime.evaluate: la página no dio su objeto global";
inline constexpr const char* kErrElementNotFoundFmt = "no se encontró el elemento %s: %w";  // selector
inline constexpr const char* kErrElementHidden = "el elemento no está visible en la página";
inline constexpr const char* kErrBadQuads = "DOM.getContentQuads: respuesta no válida";
inline constexpr const char* kErrElementDisabledFmt = "el elemento sigue desactivado: %w";

}  // namespace korvel::cdp
