/*
 * Looks up embedded page templates by name and fills their slots with a single left-to-right scan
 * that copies plain text, values and unknown slots to a separate output.
 */
#include "eduguide/templates.h"

#include "embedded/eduguide_templates.h"

namespace korvel::eduguide {

std::string_view TemplateText(const std::string& name) {
  const auto& files = embedded::eduguide_templates();
  auto it = files.find(name);
  return it == files.end() ? std::string_view() : it->second;
}

std::string FillTemplate(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find("}}", open + 2);
    // A "{{" that is never closed ends the scan, and the rest is copied unchanged below.
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    // The key is the exact text between the braces, so spaces inside them count.
    auto it = values.find(std::string(text.substr(open + 2, close - open - 2)));
    if (it != values.end())
      out.append(it->second);
    else
      out.append(text.substr(open, close + 2 - open));
    pos = close + 2;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace korvel::eduguide
