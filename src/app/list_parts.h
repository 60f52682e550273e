// app/list_parts.h: what the project list read of each project, with the
// stamps of the files and folders it was read from. A value is used again only
// while its file's stamp is unchanged, so whatever changed is read again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel::app {

// What a file's content was read at: a change of any of these means the file
// changed (an atomic replace gives a new inode even within one mtime tick).
struct FileStamp {
  int64_t mtime_ns = 0;
  int64_t size = -1;
  uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

struct Entry {
  std::string name;
  unsigned char type = 0;  // DT_UNKNOWN
  bool operator==(const Entry&) const = default;
};

struct ReadParts {
  std::optional<FileStamp> folder;
  std::vector<Entry> entries;
  std::optional<FileStamp> events;
  int clicks_count = 0;
  std::optional<FileStamp> script;
  std::string title;
  std::optional<FileStamp> audio;
  bool has_audio = false;
  std::optional<FileStamp> guide;
  std::pair<bool, bool> guide_files;  // edu_guide.json, the PDF
  bool operator==(const ReadParts&) const = default;
};

using PartsByName = std::unordered_map<std::string, ReadParts>;

}  // namespace korvel::app
