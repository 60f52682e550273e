#include "app/import_video.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/workspace.h"
#include "base/files.h"
#include "base/process.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "media/probe.h"
#include "media/video_check.h"
#include "project/click_log.h"
#include "project/files.h"

namespace korvel::app {

platform::FileFilter ImportFilter() { return {kImportFilterName, "*.mp4;*.mov;*.mkv;*.webm"}; }

std::string ImportExtension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < start) return "";
  return base::ToLowerAscii(path.substr(dot));
}

std::vector<std::string> ImportConvertArgs(const std::string& input, const std::string& output, int evenCropWidth,
                                           int evenCropHeight, int constantFps, double endSec) {
  std::vector<std::string> args = {"-y", "-i", input};
  std::string filters;
  if (evenCropWidth > 0 && evenCropHeight > 0) filters = fmt::format("crop={}:{}:0:0", evenCropWidth, evenCropHeight);
  if (constantFps > 0) filters += (filters.empty() ? "" : ",") + fmt::format("fps={}", constantFps);
  if (!filters.empty()) args.insert(args.end(), {"-vf", filters});
  args.insert(args.end(),
              {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  if (endSec > 0) args.insert(args.end(), {"-t", fmt::format("{:.3f}", endSec)});
  args.insert(args.end(), {"-movflags", "+faststart", output});
  return args;
}

base::Result<ProjectSummary> ImportVideo(const base::Context& jobCtx, const std::string& source,
                                         const project::Clock& clock, const base::ProgressFunc& progress) {
  const base::Context* const ctx = &jobCtx;
  const std::string input = base::AbsPath(source);  // never read as an option

  // The file is checked before anything is kept: one that does not read to
  // its end makes no project folder.
  if (std::FILE* f = std::fopen(input.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return base::Errorf(kErrCopyVideoFmt, base::Error(fmt::format("open {}: {}", input, std::strerror(errno))));
  }
  TRY(media::VideoFacts facts, media::CheckVideoFile(*ctx, input));

  TRY(std::string dir, newProjectDir(clock));
  progress(kImportingTitle, kImportingDetail, 20);
  // A failure from here on takes the folder back (only when empty: two
  // projects made in the same second share their folder).
  auto fail = [&dir](base::Error err) {
    ::rmdir(dir.c_str());
    return err;
  };
  // A stopped import keeps nothing, not even a copied video without its proxy.
  base::ScopeExit takeBack([&] {
    if (!ctx->Done()) return;
    for (const char* name : {project::kRawCaptureFile, project::kEventsFile, project::kProxyFile}) {
      base::IgnoreError(base::RemoveFile(base::JoinPath(dir, name)),
                        "tidying after a stop: the import is reported as stopped either way");
    }
    ::rmdir(dir.c_str());
  });

  // The video is written beside under a temporary name and renamed when
  // whole: a folder with a half-copied "raw_capture.mp4" would list as a project.
  const std::string raw = base::JoinPath(dir, project::kRawCaptureFile);
  const std::string partial = base::TempSiblingPath(raw);
  // An MP4 is kept as it is, unless its frame rate varies or its picture
  // ends before its sound: then picture and sound are made to end together,
  // at a constant rate, as every render expects.
  const bool variable = facts.variableRate(), early = facts.pictureEndsEarly();
  if (ImportExtension(source) == ".mp4" && !variable && !early) {
    if (base::Error err = copyFile(input, partial)) {
      base::IgnoreError(base::RemoveFile(partial),
                        "the copy failed, which is the answer; the partial file is a hidden name");
      return fail(base::Errorf(kErrCopyVideoFmt, err));
    }
  } else {
    const bool odd = facts.width > 1 && facts.height > 1 && (facts.width % 2 != 0 || facts.height % 2 != 0);
    auto run = base::RunCombined(
        *ctx, "ffmpeg",
        ImportConvertArgs(input, partial, odd ? facts.width / 2 * 2 : 0, odd ? facts.height / 2 * 2 : 0,
                          variable ? facts.constantRate() : 0, early ? facts.video_sec : 0));
    if (!run.ok()) {
      base::IgnoreError(base::RemoveFile(partial),
                        "the conversion failed, which is the answer; the partial file is a hidden name");
      return fail(base::Errorf(kErrConvertVideoFmt, run.error(), run.value().c_str()));
    }
  }
  if (base::Error err = base::RenameOver(partial, raw)) return fail(base::Errorf(kErrCopyVideoFmt, err));

  base::IgnoreError(project::SaveEventLog(base::JoinPath(dir, project::kEventsFile), 0, 0, 30, {}),
                    "an imported video has no clicks: a missing log reads as an empty one");
  progress(kImportProxyTitle, kImportProxyDetail, 65);
  const std::string proxy = base::JoinPath(dir, project::kProxyFile);
  RETURN_IF_ERROR(media::GenerateProxy(*ctx, raw, proxy));
  progress(kImportedTitle, kImportedDetail, 100);

  ProjectSummary p;
  p.name = base::BaseName(dir);
  p.created_at = base::FormatLocalDateTime(project::Now(clock));
  p.project_dir = dir;
  p.raw_video_path = raw;
  p.proxy_video_path = proxy;
  p.raw_size_mb = media::fileSizeMB(raw);
  p.proxy_size_mb = media::fileSizeMB(proxy);
  return p;
}

}  // namespace korvel::app
