// config/texts.h: the error messages of the settings and the user's folders,
// shared by the code that reports them and the tests that check them. "%w"
// wraps the cause.
#pragma once

namespace korvel::config {

inline constexpr const char* kErrNoHome =
    "no se pudo determinar la carpeta personal del usuario: $HOME no está definida";

inline constexpr const char* kErrReadSettingsFmt = "no se pudo leer la configuración: %w";
inline constexpr const char* kErrSettingsDamagedFmt = "la configuración %s está dañada: %w";  // path
inline constexpr const char* kErrSettingsNotObjectFmt =
    "la configuración %s está dañada: se esperaba un objeto JSON";  // path
inline constexpr const char* kErrSettingsBadValuesFmt = "la configuración %s tiene valores no válidos: %w";  // path
inline constexpr const char* kErrOpenTokenFmt = "no se pudo recuperar el token de acceso guardado: %w";
inline constexpr const char* kErrMakeSettingsFolderFmt = "no se pudo crear la carpeta de configuración: %w";
inline constexpr const char* kErrSealTokenFmt = "no se pudo proteger el token de acceso: %w";
inline constexpr const char* kErrSaveSettingsFmt = "no se pudo guardar la configuración: %w";
inline constexpr const char* kErrNoSecretService = "el servicio de secretos del escritorio no está disponible";
inline constexpr const char* kErrTokenNotInSecretService = "el servicio de secretos del escritorio no lo tiene";
inline constexpr const char* kErrRemoveSettingsFmt = "no se pudo borrar la configuración: %w";

}  // namespace korvel::config
