#include "platform/open_external.h"

#include "base/process.h"
#include "base/text.h"

namespace korvel::platform {

base::Error OpenExternal(const std::string& target) {
  // An absolute path or a web address: anything else could reach the opener
  // as an option ("--help") or as a scheme it hands to another program.
  const bool web = base::StartsWith(target, "https://") || base::StartsWith(target, "http://");
  if (!web && (target.empty() || target.front() != '/')) {
    return base::Error("solo se pueden abrir rutas absolutas o direcciones web");
  }
  return base::StartDetached(kDesktopOpener, {target});
}

}  // namespace korvel::platform
