// The rules that hold what comes from outside before the studio uses it: an
// address for the browsers (typed, from the page or from the cloud), a brand
// colour from the cloud, a file named by a project's settings. The first byte
// picks the rule; whatever it lets through must be what it promises.
#include <string>

#include "autopilot/run_rules.h"
#include "base/files.h"
#include "base/text.h"
#include "base/web_address.h"
#include "config/brand_kit.h"
#include "fuzz_input.h"
#include "render/render_settings.h"

namespace {

using namespace korvel;

void webAddress(std::string_view text) {
  const bool web = base::IsWebAddress(text);
  if (web) {
    if (!base::StartsWith(text, "http://") && !base::StartsWith(text, "https://")) __builtin_trap();
    for (unsigned char c : text) {
      if (c <= 0x20 || c == 0x7f) __builtin_trap();
    }
  }
  const std::string url(text);
  // The Autopilot's two checks agree with the rule (the start address is
  // trimmed of white space, any kind, first).
  if (autopilot::OffTheWebReason(url).has_value() == web) __builtin_trap();
  if (autopilot::CheckStartAddress(url).ok() != base::IsWebAddress(base::TrimSpace(url))) __builtin_trap();
}

void hexColour(std::string_view text) {
  if (!config::IsHexColour(text)) return;
  if (text.size() != 7 || text[0] != '#') __builtin_trap();
  for (char c : text.substr(1)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) __builtin_trap();
  }
}

void projectFile(std::string_view text) {
  static const std::string project = "/tmp/korvel-fuzz-project";
  static const render::RenderFileCheck inProject = render::ProjectFilesOnly(project);
  auto allowed = inProject(std::string(text), false);
  if (allowed.ok() && !base::IsInsideFolder(allowed.value(), project)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  switch (in.takeByte() % 3) {
    case 0:
      webAddress(in.rest());
      break;
    case 1:
      hexColour(in.rest());
      break;
    default:
      projectFile(in.rest());
  }
  return 0;
}
