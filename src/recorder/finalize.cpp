#include "recorder/finalize.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "recorder/texts.h"

namespace korvel::recorder {

std::string concatListText(const std::vector<std::string>& segments) {
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    std::string p = base::ReplaceAll(segments[i], "\\", "/");
    p = base::ReplaceAll(p, "'", "'\\''");
    if (i > 0) out += "\n";
    out += "file '" + p + "'";
  }
  return out;
}

std::vector<std::string> concatArgs(const std::string& listFile, const std::string& output) {
  return {"-hide_banner", "-y", "-f", "concat", "-safe", "0", "-i", listFile, "-c", "copy", "-movflags", "+faststart",
          output};
}

std::vector<std::string> remuxArgs(const std::string& segment, const std::string& output) {
  return {"-hide_banner", "-y", "-i", segment, "-c", "copy", "-movflags", "+faststart", output};
}

base::Error finalizeSegments(const base::Context& ctx, const std::string& projectDir,
                             const std::vector<std::string>& segments, const std::string& output,
                             const std::string& listName, const std::string& program) {
  if (segments.empty()) return base::Error(kErrNoSegments);
  if (segments.size() == 1) {
    // The fragmented segment becomes an ordinary file, its index in front.
    auto run = base::RunCombined(ctx, program, remuxArgs(segments[0], output));
    if (!run.ok()) {
      base::RemoveFile(output);
      return base::Errorf(kErrFinalizeFmt, base::BaseName(output), run.error(),
                          base::TrimSpace(run.value()));
    }
    base::RemoveFile(segments[0]);
    return {};
  }
  const std::string listFile = base::JoinPath(projectDir, listName);
  RETURN_IF_ERROR(base::WriteFileAtomic(listFile, concatListText(segments), 0644));
  auto run = base::RunCombined(ctx, program, concatArgs(listFile, output));
  if (!run.ok()) {
    base::RemoveFile(output);
    return base::Errorf(kErrJoinPausesFmt, base::BaseName(output), run.error(),
                        run.value());
  }
  base::RemoveFile(listFile);
  for (const auto& s : segments) base::RemoveFile(s);
  return {};
}

namespace {
uint64_t readBE(const unsigned char* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
}  // namespace

bool isTracklessMP4(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const int64_t size = base::FileSize(path);
  bool sawMoov = false;
  bool sawTrak = false;
  bool complete = false;
  int64_t off = 0;
  while (off + 8 <= size) {
    unsigned char head[16];
    if (std::fseek(f, static_cast<long>(off), SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8) break;
    uint64_t boxSize = readBE(head, 4);
    std::string type(reinterpret_cast<char*>(head + 4), 4);
    int headerLen = 8;
    if (boxSize == 1) {
      if (std::fread(head + 8, 1, 8, f) != 8) break;
      boxSize = readBE(head + 8, 8);
      headerLen = 16;
    } else if (boxSize == 0) {
      boxSize = static_cast<uint64_t>(size - off);
    }
    if (boxSize < static_cast<uint64_t>(headerLen) || off + static_cast<int64_t>(boxSize) > size) break;
    if (type == "moov") {
      sawMoov = true;
      // Child boxes of moov: look for a track.
      int64_t child = off + headerLen;
      const int64_t end = off + static_cast<int64_t>(boxSize);
      while (child + 8 <= end) {
        unsigned char ch[8];
        if (std::fseek(f, static_cast<long>(child), SEEK_SET) != 0 || std::fread(ch, 1, 8, f) != 8) break;
        uint64_t childSize = readBE(ch, 4);
        if (std::string(reinterpret_cast<char*>(ch + 4), 4) == "trak") sawTrak = true;
        if (childSize < 8) break;
        child += static_cast<int64_t>(childSize);
      }
    }
    off += static_cast<int64_t>(boxSize);
    if (off == size) complete = true;
  }
  std::fclose(f);
  return complete && sawMoov && !sawTrak;
}

std::vector<std::string> withoutTracklessSegments(const std::vector<std::string>& segments) {
  std::vector<std::string> out;
  for (const auto& s : segments) {
    if (!isTracklessMP4(s)) out.push_back(s);
  }
  return out;
}

std::vector<std::string> existingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    if (base::IsRegularFile(p) && base::FileSize(p) > 0) out.push_back(p);
  }
  return out;
}

}  // namespace korvel::recorder
