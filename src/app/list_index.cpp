/*
 * Turns the parts read of each project into one text and back, and keeps that text in a file.
 * Encoding builds the body first (the projects folder, then a tab-separated line per project) and
 * puts a header with the body's checksum before it. Decoding checks the header, the checksum and
 * the folder, in that order, before it reads a project line. Both sides share one field order and
 * one escaping, so a change to one needs the same change in the other. A failed read gives an
 * empty map, not part of one.
 */
#include "app/list_index.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>

#include "base/files.h"
#include "base/result.h"

namespace korvel::app {

namespace {

// The 1 is part of the compared prefix, so raising it when the line layout changes makes older
// indexes read as empty.
constexpr std::string_view kHeader = "korvel-list-index 1 ";
constexpr size_t kFields = 12;

uint64_t checksum(std::string_view text) {  // FNV-1a
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Tabs and newlines separate fields and lines, so inside a value they become a backslash and a
// letter. The backslash itself is doubled, so that unescape can tell a written backslash from the
// start of such a pair.
void escapeInto(std::string& out, std::string_view s) {
  for (char c : s) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
}

bool unescape(std::string_view s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash at the very end has no letter after it, so the text is refused.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      default:
        return false;
    }
  }
  return true;
}

// A missing stamp is written as a dash, which keeps it apart from a stamp with default values,
// 0,-1,0.
void stampInto(std::string& out, const std::optional<FileStamp>& s) {
  if (!s) {
    out += '-';
    return;
  }
  out += fmt::format("{},{},{}", s->mtime_ns, s->size, s->inode);
}

template <typename T>
bool number(std::string_view s, T& v) {
  // The whole text must be consumed: 12x stops at the x and is refused, as are an empty text and a
  // value too big for T.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

bool readStamp(std::string_view s, std::optional<FileStamp>& out) {
  if (s == "-") {
    out.reset();
    return true;
  }
  const size_t a = s.find(','), b = s.find(',', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos) return false;
  FileStamp st;
  if (!number(s.substr(0, a), st.mtime_ns) || !number(s.substr(a + 1, b - a - 1), st.size) ||
      !number(s.substr(b + 1), st.inode)) {
    return false;
  }
  out = st;
  return true;
}

bool readFlag(std::string_view s, bool& v) {
  if (s != "0" && s != "1") return false;
  v = s == "1";
  return true;
}

// "type:name/type:name..." (a name never holds a slash).
bool readEntries(std::string_view s, std::vector<Entry>& out) {
  out.clear();
  while (!s.empty()) {
    const size_t slash = s.find('/');
    const std::string_view one = s.substr(0, slash);
    const size_t colon = one.find(':');
    Entry e;
    unsigned type = 0;
    // The first colon ends the type, so 8:a:b gives type 8 and the name a:b. The limit is checked
    // on the unsigned value because the cast below would turn 256 into 0.
    if (colon == std::string_view::npos || !number(one.substr(0, colon), type) || type > 255 ||
        !unescape(one.substr(colon + 1), e.name) || e.name.empty()) {
      return false;
    }
    e.type = static_cast<unsigned char>(type);
    out.push_back(std::move(e));
    s = slash == std::string_view::npos ? std::string_view() : s.substr(slash + 1);
  }
  return true;
}

bool readLine(std::string_view line, std::string& name, ReadParts& p) {
  std::string_view f[kFields];
  size_t n = 0;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    // Checked before the store, so a thirteenth field is refused instead of written past the
    // array.
    if (n == kFields) return false;
    f[n++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // The fields are read in the order EncodeListIndex writes them. The first failure stops the
  // chain with name and p partly filled, so the caller must drop both.
  return n == kFields && unescape(f[0], name) && !name.empty() && readStamp(f[1], p.folder) &&
         readEntries(f[2], p.entries) && readStamp(f[3], p.events) && number(f[4], p.clicks_count) &&
         readStamp(f[5], p.script) && unescape(f[6], p.title) && readStamp(f[7], p.audio) &&
         readFlag(f[8], p.has_audio) && readStamp(f[9], p.guide) && readFlag(f[10], p.guide_files.first) &&
         readFlag(f[11], p.guide_files.second);
}

}  // namespace

std::string EncodeListIndex(const std::string& projectsDir, const PartsByName& parts) {
  std::string body;
  body.reserve(parts.size() * 400);
  escapeInto(body, projectsDir);
  body += '\n';
  for (const auto& [name, p] : parts) {
    escapeInto(body, name);
    body += '\t';
    stampInto(body, p.folder);
    body += '\t';
    for (size_t i = 0; i < p.entries.size(); ++i) {
      if (i) body += '/';
      body += std::to_string(p.entries[i].type);
      body += ':';
      escapeInto(body, p.entries[i].name);
    }
    body += '\t';
    stampInto(body, p.events);
    body += '\t';
    body += std::to_string(p.clicks_count);
    body += '\t';
    stampInto(body, p.script);
    body += '\t';
    escapeInto(body, p.title);
    body += '\t';
    stampInto(body, p.audio);
    body += p.has_audio ? "\t1\t" : "\t0\t";
    stampInto(body, p.guide);
    body += p.guide_files.first ? "\t1" : "\t0";
    body += p.guide_files.second ? "\t1\n" : "\t0\n";
  }
  // Sixteen zero-padded hex digits give the header line a fixed length, which DecodeListIndex
  // relies on.
  return fmt::format("{}{:016x}\n", kHeader, checksum(body)) + body;
}

PartsByName DecodeListIndex(std::string_view text, const std::string& projectsDir) {
  if (text.substr(0, kHeader.size()) != kHeader) return {};
  const size_t eol = text.find('\n');
  // The prefix has 20 characters, so the first newline must stand at 36; a text without one gives
  // npos and is refused too.
  if (eol != kHeader.size() + 16) return {};
  uint64_t sum = 0;
  const std::string_view hex = text.substr(kHeader.size(), 16);
  auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), sum, 16);
  const std::string_view body = text.substr(eol + 1);
  if (ec != std::errc() || end != hex.data() + hex.size() || sum != checksum(body)) return {};
  const size_t folderEnd = body.find('\n');
  std::string folder;
  if (folderEnd == std::string_view::npos || !unescape(body.substr(0, folderEnd), folder) || folder != projectsDir) {
    return {};
  }
  PartsByName parts;
  for (size_t start = folderEnd + 1; start < body.size();) {
    const size_t nl = body.find('\n', start);
    if (nl == std::string_view::npos) return {};  // a cut last line
    std::string name;
    ReadParts p;
    if (!readLine(body.substr(start, nl - start), name, p)) return {};
    parts.emplace(std::move(name), std::move(p));
    start = nl + 1;
  }
  return parts;
}

PartsByName ReadListIndex(const std::string& indexPath, const std::string& projectsDir) {
  auto text = base::ReadFile(indexPath);
  return text.ok() ? DecodeListIndex(*text, projectsDir) : PartsByName{};
}

base::Error WriteListIndex(const std::string& indexPath, const std::string& projectsDir, const PartsByName& parts) {
  RETURN_IF_ERROR(base::MkdirAll(base::DirName(indexPath), 0700));
  return base::WriteFileAtomic(indexPath, EncodeListIndex(projectsDir, parts), 0600);
}

}  // namespace korvel::app
