// platform/token_safe.h: the settings store's token safe on this system
// (config/token_safe.h): the desktop's secret service (platform/secret_service.h)
// and the per-user seal (platform/data_protection.h); and the studio's
// settings store, which keeps its token with them.
#pragma once

#include <memory>

#include "config/store.h"
#include "config/token_safe.h"

namespace korvel::platform {

std::shared_ptr<const config::TokenSafe> SystemTokenSafe();

// The store of the settings file in the user configuration folder, the
// token in the desktop's secret service where one runs.
config::Store NewSettingsStore();

}  // namespace korvel::platform
