#include "render/filter_text.h"

#include <cctype>

#include "base/files.h"
#include "base/text.h"

namespace korvel::render {

namespace {
// Inside single quotes a quote cannot be escaped: close the quote, give an
// escaped backslash and an escaped quote for the option parser, reopen.
constexpr std::string_view kQuotedQuote = "'\\\\\\''";
}  // namespace

std::string escapeDrawtext(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ':':
        out += "\\:";
        break;
      case '\'':
        out += kQuotedQuote;
        break;
      case '\r':
      case '\n':
        out += ' ';
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string EscapeFilterPath(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 8);
  for (char c : path) {
    if (c == '\\')
      out += "\\\\";
    else if (c == ':')
      out += "\\:";
    else if (c == '\'')
      out += kQuotedQuote;
    else
      out += c;
  }
  return out;
}

std::string normalizeFFmpegHex(std::string_view colour, std::string_view fallback) {
  std::string digits;
  if (colour.size() == 7 && colour[0] == '#')
    digits = colour.substr(1);
  else if (colour.size() == 8 && colour.compare(0, 2, "0x") == 0)
    digits = colour.substr(2);
  else
    return std::string(fallback);
  // The colour lands unquoted in a filter graph: only hex digits may pass, so a
  // brand kit value cannot add filters or options.
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::string(fallback);
  }
  return "0x" + digits;
}

const std::vector<std::string>& FontCandidates() {
  static const std::vector<std::string> fonts = {
      "C:/Windows/Fonts/segoeuib.ttf",
      "C:/Windows/Fonts/segoeui.ttf",
      "C:/Windows/Fonts/arialbd.ttf",
      "C:/Windows/Fonts/arial.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  return fonts;
}

std::string FontOptionFrom(const std::vector<std::string>& candidates,
                           const std::function<bool(const std::string&)>& exists) {
  for (const auto& font : candidates) {
    if (exists(font)) return "fontfile='" + EscapeFilterPath(font) + "':";
  }
  return "";
}

std::string windowsFontOption() {
  return FontOptionFrom(FontCandidates(), [](const std::string& font) {
#ifdef _WIN32
    return base::IsRegularFile(base::ReplaceAll(font, "/", "\\"));
#else
    // Drive-letter paths mean nothing here; only absolute paths are looked at.
    return !font.empty() && font[0] == '/' && base::IsRegularFile(font);
#endif
  });
}

}  // namespace korvel::render
