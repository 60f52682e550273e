// app/list_index.h: the project list's index file. What the list read of each
// project (app/list_parts.h) is kept in one small file in the projects folder,
// so the first listing of a new process reads that file and the stamps of the
// projects' files instead of every click log and script. The index is only a
// head start: each value is still used only while its file's stamp is
// unchanged, and an index that fails its checksum, or of another version, is
// ignored as a whole.
#pragma once

#include <string>
#include <string_view>

#include "app/list_parts.h"
#include "base/error.h"

namespace korvel::app {

// The index's name in the projects folder (a file: the list looks at folders only).
inline constexpr const char* kListIndexFile = ".korvel_list_index";

// The index text of `parts`: a header line with the version and a checksum
// of the rest, then a line a project.
std::string encodeListIndex(const PartsByName& parts);
// The parts of an index text; none when the text is not a whole index of this
// version (a wrong checksum, a cut or damaged line).
PartsByName decodeListIndex(std::string_view text);

// Reads the index of `projectsDir` (none when absent or damaged).
PartsByName readListIndex(const std::string& projectsDir);
// Replaces the index of `projectsDir` with the one of `parts`, whole.
base::Error writeListIndex(const std::string& projectsDir, const PartsByName& parts);

}  // namespace korvel::app
