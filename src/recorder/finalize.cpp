#include "recorder/finalize.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.h"
#include "base/process.h"
#include "base/text.h"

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
  return {"-y", "-f", "concat", "-safe", "0", "-i", listFile, "-c", "copy", "-movflags", "+faststart", output};
}

base::Error finalizeSegments(const base::Context& ctx, const std::string& projectDir,
                             const std::vector<std::string>& segments, const std::string& output,
                             const std::string& listName, const std::string& program) {
  if (segments.empty()) return base::Error("no se grabó ningún segmento");
  if (segments.size() == 1) {
    if (std::rename(segments[0].c_str(), output.c_str()) != 0) {
      base::Error cause(fmt::format("rename {} {}: {}", segments[0], output, std::strerror(errno)));
      return base::Errorf("no se pudo finalizar %s: %w", base::BaseName(output), cause);
    }
    return {};
  }
  const std::string listFile = base::JoinPath(projectDir, listName);
  RETURN_IF_ERROR(base::WriteFileAtomic(listFile, concatListText(segments), 0644));
  auto run = base::RunCombined(ctx, program, concatArgs(listFile, output));
  if (!run.ok()) {
    return base::Errorf("error uniendo pausas de grabación (%s): %w (%s)", base::BaseName(output), run.error(),
                        run.value());
  }
  base::RemoveFile(listFile);
  for (const auto& s : segments) base::RemoveFile(s);
  return {};
}

std::vector<std::string> existingFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const auto& p : paths) {
    if (base::IsRegularFile(p) && base::FileSize(p) > 0) out.push_back(p);
  }
  return out;
}

}  // namespace korvel::recorder
