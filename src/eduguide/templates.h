// eduguide/templates.h: the page templates of the export (files of the
// templates/ folder, embedded at build time) and how their "{{name}}" slots
// are filled.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace korvel::eduguide {

// The embedded file `name` ("guide.css"...); empty when there is none.
std::string_view TemplateText(const std::string& name);
// Replaces every "{{name}}" with its value in one pass, so values are never
// read as slots themselves; unknown slots are left as they are.
std::string FillTemplate(std::string_view text, const std::map<std::string, std::string>& values);

}  // namespace korvel::eduguide
