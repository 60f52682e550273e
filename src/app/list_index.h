// app/list_index.h: the project list's index file. What the list read of each
// project (app/list_parts.h) is kept in one small file of the studio's own
// folder (not in the projects folder, which holds the projects alone), so the
// first listing of a new process reads that file and the stamps of the
// projects' files instead of every click log and script. The index is only a
// head start: each value is still used only while its file's stamp is
// unchanged, and an index that fails its checksum, of another version or of
// another projects folder is ignored as a whole.
#pragma once

#include <string>
#include <string_view>

#include "app/list_parts.h"
#include "base/error.h"

namespace korvel::app {

// The index's name in the studio's folder (config/folders.h AppConfigDir).
inline constexpr const char* kListIndexFile = "project_list.index";

// The index text of `parts` read in `projectsDir`: a header line with the
// version and a checksum of the rest, the folder's path, then a line a project.
std::string EncodeListIndex(const std::string& projectsDir, const PartsByName& parts);
// The parts of an index text; none when the text is not a whole index of this
// version (a wrong checksum, a cut or damaged line) or is of another folder.
PartsByName DecodeListIndex(std::string_view text, const std::string& projectsDir);

// Reads the index at `indexPath` for `projectsDir` (none when absent, damaged
// or of another folder).
PartsByName ReadListIndex(const std::string& indexPath, const std::string& projectsDir);
// Replaces the index at `indexPath` with the one of `parts`, whole (its folder
// made when missing).
base::Error WriteListIndex(const std::string& indexPath, const std::string& projectsDir, const PartsByName& parts);

}  // namespace korvel::app
