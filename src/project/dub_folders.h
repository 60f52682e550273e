// project/dub_folders.h: where a project's dubs live and how language codes
// are normalised. One folder per language under "dubs" in the project folder,
// named by the normalised code; a language has a dub when its folder holds
// "dub_script.json". The project list and the dubbing module both use them.
#pragma once

#include <string>
#include <vector>

#include "project/files.h"

namespace korvel::project {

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

// The dub render's outputs inside the language folder, named after the code.
std::string DubVideoPath(const std::string& projectDir, const std::string& code);
std::string DubSRTPath(const std::string& projectDir, const std::string& code);
std::string DubVTTPath(const std::string& projectDir, const std::string& code);

}  // namespace korvel::project
