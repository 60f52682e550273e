// project/script_file.h: the project's script "script.json", a
// project::Script written with two spaces of indentation, no newline after
// the last brace, mode 0644, replaced atomically. The analysis and the Autopilot write it,
// the page saves it again after narration; the dubbing and the guides read it.
#pragma once

#include <string>

#include "base/result.h"
#include "project/script.h"

namespace korvel::project {

// "script.json" as it is stored: its read or decoding error otherwise.
base::Result<Script> ReadScript(const std::string& projectDir);
// "script.json" with narration clips re-attached from the "audio" folder: a
// segment whose clip is gone takes "seg_<id>.wav" or else "seg_<id>.mp3"
// there; a clip without a length is measured. The file is not rewritten.
base::Result<Script> LoadProjectScript(const std::string& projectDir);
// Replaces "script.json" in an existing project folder.
base::Error SaveScript(const std::string& projectDir, const Script& script);

// A clip's length for the script: the WAV duration rounded to hundredths (0
// for anything that is not a WAV file).
double MeasuredClipDuration(const std::string& path);

}  // namespace korvel::project
