/*
 * Builds the dub paths from a project folder and a language code, which goes through
 * sanitizeLangCode on the way, so different spellings of a code reach the same folder. The listing
 * goes the other way, from folder names back to codes, and counts a folder only when the script
 * path built from its code exists. Nothing here creates a folder or file.
 */
#include "project/dub_folders.h"

#include <fmt/printf.h>

#include <algorithm>

#include "base/files.h"
#include "base/text.h"

namespace korvel::project {

namespace {
std::string inLangDir(const std::string& projectDir, const std::string& code, const char* format) {
  // The file name needs the cleaned code too; dubLangDir cleans it again, which changes nothing.
  const std::string c = sanitizeLangCode(code);
  return base::JoinPath(dubLangDir(projectDir, c), fmt::sprintf(format, c));
}
}  // namespace

// Slashes, dots and underscores are dropped, so the result is a single folder name: " pt-BR "
// gives "pt-br", "es_MX" gives "esmx".
std::string sanitizeLangCode(const std::string& code) {
  std::string out;
  for (char c : base::ToLowerAscii(base::TrimSpace(code))) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') out.push_back(c);
  }
  return out.empty() ? "en" : out;
}

std::string dubLangDir(const std::string& projectDir, const std::string& code) {
  return base::JoinPath(projectDir, kDubsFolderName, sanitizeLangCode(code));
}

std::string dubScriptPath(const std::string& projectDir, const std::string& code) {
  return base::JoinPath(dubLangDir(projectDir, code), kDubScriptFileName);
}

std::string dubAudioDir(const std::string& projectDir, const std::string& code) {
  return base::JoinPath(dubLangDir(projectDir, code), kDubAudioFolderName);
}

std::vector<std::string> ListDubLanguages(const std::string& projectDir) {
  const std::string dubs = base::JoinPath(projectDir, kDubsFolderName);
  std::vector<std::string> codes;
  for (const auto& name : base::ListDir(dubs)) {
    if (!base::IsDir(base::JoinPath(dubs, name))) continue;
    std::string code = sanitizeLangCode(name);
    if (base::PathExists(dubScriptPath(projectDir, code))) codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

std::string DubVideoPath(const std::string& projectDir, const std::string& code) {
  return inLangDir(projectDir, code, kDubVideoFormat);
}
std::string DubSRTPath(const std::string& projectDir, const std::string& code) {
  return inLangDir(projectDir, code, kDubSrtFormat);
}
std::string DubVTTPath(const std::string& projectDir, const std::string& code) {
  return inLangDir(projectDir, code, kDubVttFormat);
}

}  // namespace korvel::project
