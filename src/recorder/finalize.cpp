/*
 * Joins a recording's segments into one playable file with FFmpeg, copying the streams without
 * encoding them again. finalizeSegments remuxes a single segment or joins several through a list
 * file, and deletes its inputs only after FFmpeg succeeds. The filters at the end choose what may
 * be joined: existingFiles drops missing and zero-length files, and WithoutEmptySegments drops
 * complete MP4s without samples by reading their box structure. They are meant to run before the
 * join, which takes the segments in the order given.
 */
#include "recorder/finalize.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "recorder/mp4_boxes.h"
#include "recorder/service.h"
#include "recorder/texts.h"

namespace korvel::recorder {
namespace {

// One line of what FFmpeg said: the page shows one line, never its log. A
// full disk is named wherever FFmpeg says so.
std::string causeLine(const base::Result<std::string>& run) {
  const std::string& out = run.value();
  const size_t full = out.find(kNoSpaceLeft);
  if (full == std::string::npos) return CaptureFailureLine(out, run.error());
  // Cuts out the one line that holds the message, searching back and forward from it for line
  // ends. If it is on the first line, begin is 0; if no line end follows, the length overshoots
  // and substr stops at the end of the text.
  const size_t from = out.find_last_of("\r\n", full);
  const size_t begin = from == std::string::npos ? 0 : from + 1;
  return CaptureFailureLine(out.substr(begin, out.find_first_of("\r\n", full) - begin), run.error());
}

}  // namespace

std::string ConcatListText(const std::vector<std::string>& segments) {
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    // Backslashes must be replaced before quotes are escaped, because the escape adds a backslash
    // of its own. The name it's.mp4 becomes it'\''s.mp4 inside the quotes.
    std::string p = base::ReplaceAll(segments[i], "\\", "/");
    p = base::ReplaceAll(p, "'", "'\\''");
    if (i > 0) out += "\n";
    out += "file '" + p + "'";
  }
  return out;
}

std::vector<std::string> ConcatArgs(const std::string& listFile, const std::string& output) {
  // "-safe 0" lets the concat demuxer accept absolute paths, which it otherwise refuses. "-y"
  // overwrites an existing output instead of asking.
  return {"-hide_banner", "-y", "-f",   "concat",    "-safe",      "0",   "-i",
          listFile,       "-c", "copy", "-movflags", "+faststart", output};
}

std::vector<std::string> RemuxArgs(const std::string& segment, const std::string& output) {
  return {"-hide_banner", "-y", "-i", segment, "-c", "copy", "-movflags", "+faststart", output};
}

base::Error finalizeSegments(const base::Context& ctx, const std::string& projectDir,
                             const std::vector<std::string>& segments, const std::string& output,
                             const std::string& listName, const std::string& program) {
  // An error rather than an empty success, so a caller cannot take a missing output for a finished
  // one.
  if (segments.empty()) return base::Error(kErrNoSegments);
  if (segments.size() == 1) {
    // The fragmented segment becomes an ordinary file, its index in front.
    auto run = base::RunCombined(ctx, program, RemuxArgs(segments[0], output));
    // Removals here are tidying: the answer is the remux's, and a file left
    // behind is either half-written output or a segment already joined.
    if (!run.ok()) {
      base::IgnoreError(base::RemoveFile(output), "tidying: the answer is the remux error");
      return base::Errorf(kErrFinalizeFmt, base::BaseName(output), run.error(), causeLine(run));
    }
    base::IgnoreError(base::RemoveFile(segments[0]), "tidying: the segment is joined into the output");
    return {};
  }
  const std::string listFile = base::JoinPath(projectDir, listName);
  // If the list cannot be written, this returns before FFmpeg runs and the segments are untouched.
  RETURN_IF_ERROR(base::WriteFileAtomic(listFile, ConcatListText(segments), 0644));
  auto run = base::RunCombined(ctx, program, ConcatArgs(listFile, output));
  if (!run.ok()) {
    // Only the output goes; the list and the segments stay, so the join can be tried again.
    base::IgnoreError(base::RemoveFile(output), "tidying: the answer is the join error");
    return base::Errorf(kErrJoinPausesFmt, base::BaseName(output), run.error(), causeLine(run));
  }
  base::IgnoreError(base::RemoveFile(listFile), "tidying: the list is only the join input");
  for (const auto& s : segments)
    base::IgnoreError(base::RemoveFile(s), "tidying: the segments are joined into the output");
  return {};
}

namespace {

// The number of samples a track's sample table counts ("stsz" and "stz2"
// both keep it after four bytes of version and flags and four of sizes).
uint64_t trackSamples(std::FILE* f, const Box& trak) {
  // Walks down trak, mdia, minf, stbl; a missing level means no sample table, which counts as 0
  // samples.
  const auto mdia = ChildrenOf(f, trak);
  const Box* m = FindBox(mdia, "mdia");
  if (!m) return 0;
  const auto minf = ChildrenOf(f, *m);
  const Box* i = FindBox(minf, "minf");
  if (!i) return 0;
  const auto stbl = ChildrenOf(f, *i);
  const Box* t = FindBox(stbl, "stbl");
  if (!t) return 0;
  for (const auto& b : ChildrenOf(f, *t)) {
    // The count ends at byte 12 of the payload, so a shorter box cannot hold it.
    if ((b.type == "stsz" || b.type == "stz2") && b.end - b.payload >= 12) {
      unsigned char count[4];
      if (std::fseek(f, static_cast<long>(b.payload + 8), SEEK_SET) != 0 || std::fread(count, 1, 4, f) != 4) return 0;
      // Big-endian, as MP4 stores its numbers: bytes 00 00 01 2C give 300.
      return ReadBE(count, 4);
    }
  }
  return 0;
}

}  // namespace

bool IsEmptyMP4(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened is not called empty, so WithoutEmptySegments keeps it and
  // existingFiles has to drop missing ones.
  if (!f) return false;
  std::vector<Box> top;
  const bool complete = ReadBoxes(f, 0, base::FileSize(path), top);
  // A fragmented file keeps its samples in the fragments, and its moov may count none, so one moof
  // is enough to keep the segment. A file cut off in the middle of a box is not complete and is
  // kept too.
  bool empty = complete && FindBox(top, "moov") && !FindBox(top, "moof");
  if (empty) {
    for (const auto& b : ChildrenOf(f, *FindBox(top, "moov"))) {
      if (b.type == "trak" && trackSamples(f, b) > 0) empty = false;
    }
  }
  std::fclose(f);
  return empty;
}

std::vector<std::string> WithoutEmptySegments(const std::vector<std::string>& segments) {
  std::vector<std::string> out;
  for (const auto& s : segments) {
    if (!IsEmptyMP4(s)) out.push_back(s);
  }
  return out;
}

// Zero-length files need this check, because without a moov box IsEmptyMP4 answers false for them.
std::vector<std::string> existingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    if (base::IsRegularFile(p) && base::FileSize(p) > 0) out.push_back(p);
  }
  return out;
}

}  // namespace korvel::recorder
