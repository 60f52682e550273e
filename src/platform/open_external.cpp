#include "platform/open_external.h"

#include "base/process.h"

namespace korvel::platform {

base::Error OpenExternal(const std::string& target) {
  return base::StartDetached(kDesktopOpener, {target});
}

}  // namespace korvel::platform
