// app/dub_folders.h: where a project's dubs live and how language codes are
// normalised. One folder per language under "dubs" in the project folder,
// named by the normalised code; a language has a dub when its folder holds
// "dub_script.json". Kept in its own small library (korvel_dub_folders) so the
// dubbing module uses the same rules without depending on the application.
#pragma once

#include <string>
#include <vector>

namespace korvel::app {

inline constexpr const char* kDubsFolderName = "dubs";
inline constexpr const char* kDubScriptFileName = "dub_script.json";
inline constexpr const char* kDubAudioFolderName = "audio";

// Trimmed, lower case, only "a"-"z", "0"-"9" and "-" kept; "en" when nothing is left.
std::string sanitizeLangCode(const std::string& code);
// <project>/dubs/<code>
std::string dubLangDir(const std::string& projectDir, const std::string& code);
// <project>/dubs/<code>/dub_script.json
std::string dubScriptPath(const std::string& projectDir, const std::string& code);
// <project>/dubs/<code>/audio
std::string dubAudioDir(const std::string& projectDir, const std::string& code);
// The codes that have a dub in the project, sorted; empty when "dubs" cannot be read.
std::vector<std::string> ListDubLanguages(const std::string& projectDir);

}  // namespace korvel::app
