// The page's remembered choices. The page is served on a new loopback port at
// every start, so the web view's own storage (kept per address) forgets them;
// they live in a small file beside the settings instead.
#include <string>

#include "app/texts.h"
#include "app/workspace_service.h"
#include "base/files.h"
#include "base/json.h"
#include "config/folders.h"

namespace korvel::app {
namespace {

constexpr const char* kChoicesFile = "page_choices.json";
constexpr size_t kMaxChoices = 64;
constexpr size_t kMaxTextBytes = 200;

std::string choicesPath() { return base::JoinPath(config::AppConfigDir(), kChoicesFile); }

// Only flat, short, plain values: the file is read back into the page.
bool plainChoices(const base::Json& j) {
  if (!j.is_object() || j.size() > kMaxChoices) return false;
  for (const auto& [key, value] : j.items()) {
    if (key.empty() || key.size() > 64) return false;
    if (value.is_boolean() || value.is_number()) continue;
    if (value.is_string() && value.get_ref<const std::string&>().size() <= kMaxTextBytes) continue;
    return false;
  }
  return true;
}

}  // namespace

base::Json WorkspaceService::GetPageChoices() {
  auto saved = base::ReadJsonFile(choicesPath());
  // A missing or damaged file is the first start: the page keeps its defaults.
  if (!saved.ok() || !plainChoices(saved.value())) return base::Json::object();
  return saved.value();
}

base::Result<bool> WorkspaceService::SavePageChoices(const base::Json& choices) {
  if (!plainChoices(choices)) return base::Error(kErrPageChoicesShape);
  RETURN_IF_ERROR(base::MkdirAll(config::AppConfigDir(), 0700));
  RETURN_IF_ERROR(base::WriteJsonFile(choicesPath(), choices, 0600));
  return true;
}

}  // namespace korvel::app
