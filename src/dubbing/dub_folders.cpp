/*
 * Builds the paths of the dub render's outputs inside the language folder. The code is sanitised
 * once, in inLangDir, and that value names both the folder and the file, so the two agree.
 */
#include "dubbing/dub_folders.h"

#include <fmt/printf.h>

#include "base/files.h"

namespace korvel::dubbing {

namespace {
// `format` must hold exactly one %s, which takes the sanitised code.
std::string inLangDir(const std::string& projectDir, const std::string& code, const char* format) {
  const std::string c = sanitizeLangCode(code);
  return base::JoinPath(dubLangDir(projectDir, c), fmt::sprintf(format, c));
}
}  // namespace

std::string dubVideoPath(const std::string& projectDir, const std::string& code) {
  return inLangDir(projectDir, code, "tutorial_dub_%s.mp4");
}
std::string dubSRTPath(const std::string& projectDir, const std::string& code) {
  return inLangDir(projectDir, code, "subtitles_%s.srt");
}
std::string dubVTTPath(const std::string& projectDir, const std::string& code) {
  return inLangDir(projectDir, code, "subtitles_%s.vtt");
}

}  // namespace korvel::dubbing
