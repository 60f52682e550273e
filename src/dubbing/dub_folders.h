// dubbing/dub_folders.h: where a dub's files lie and how language codes are
// normalised, as the dubbing module names them. The rules have one
// implementation, shared with the project workspace (korvel_dub_folders); this
// header only brings them into the dubbing namespace with the file names of
// the dub render's outputs.
#pragma once

#include <string>

#include "app/dub_folders.h"

namespace korvel::dubbing {

using app::dubAudioDir;
using app::dubLangDir;
using app::dubScriptPath;
using app::ListDubLanguages;
using app::sanitizeLangCode;

// The render's outputs inside the language folder, named after the code.
std::string dubVideoPath(const std::string& projectDir, const std::string& code);
std::string dubSRTPath(const std::string& projectDir, const std::string& code);
std::string dubVTTPath(const std::string& projectDir, const std::string& code);

}  // namespace korvel::dubbing
