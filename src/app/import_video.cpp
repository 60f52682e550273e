#include "app/import_video.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/workspace.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "media/probe.h"
#include "project/click_log.h"
#include "project/files.h"

namespace korvel::app {

platform::FileFilter importFilter() { return {kImportFilterName, "*.mp4;*.mov;*.mkv;*.webm"}; }

std::string importExtension(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < start) return "";
  return base::ToLowerAscii(path.substr(dot));
}

std::vector<std::string> importConvertArgs(const std::string& input, const std::string& output, int evenCropWidth,
                                           int evenCropHeight) {
  std::vector<std::string> args = {"-y", "-i", input};
  if (evenCropWidth > 0 && evenCropHeight > 0) {
    args.insert(args.end(), {"-vf", fmt::format("crop={}:{}:0:0", evenCropWidth, evenCropHeight)});
  }
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a", "aac",
                           "-movflags", "+faststart", output});
  return args;
}

base::Result<ProjectSummary> App::ImportVideoFile() {
  auto ctx = shellContext();
  if (!ctx || !shell_) return ProjectSummary{};
  auto chosen = shell_->OpenFileDialog(*ctx, kImportDialogTitle, importFilter());
  if (!chosen.ok() || base::TrimSpace(chosen.value()).empty()) return ProjectSummary{};  // cancelled
  const std::string source = chosen.value();

  TRY(std::string dir, newProjectDir(effects_.clock));
  emitProgress(kImportingTitle, kImportingDetail, 20);

  // The video is written beside under a temporary name and renamed when
  // whole: a folder with a half-copied "raw_capture.mp4" would list as a project.
  const std::string raw = base::JoinPath(dir, project::kRawCaptureFile);
  const std::string partial = base::TempSiblingPath(raw);
  const std::string input = base::AbsPath(source);  // never read as an option
  if (importExtension(source) == ".mp4") {
    if (base::Error err = copyFile(input, partial)) {
      (void)base::RemoveFile(partial);
      return base::Errorf(kErrCopyVideoFmt, err);
    }
  } else {
    const media::Size size = media::ProbeVideoDimensions(*ctx, input);
    const bool odd = size.width > 1 && size.height > 1 && (size.width % 2 != 0 || size.height % 2 != 0);
    auto run = base::RunCombined(*ctx, "ffmpeg",
                                 odd ? importConvertArgs(input, partial, size.width / 2 * 2, size.height / 2 * 2)
                                     : importConvertArgs(input, partial));
    if (!run.ok()) {
      (void)base::RemoveFile(partial);
      return base::Errorf(kErrConvertVideoFmt, run.error(), run.value().c_str());
    }
  }
  if (base::Error err = base::RenameOver(partial, raw)) return base::Errorf(kErrCopyVideoFmt, err);

  (void)project::SaveEventLog(base::JoinPath(dir, project::kEventsFile), 0, 0, 30, {});
  emitProgress(kImportProxyTitle, kImportProxyDetail, 65);
  const std::string proxy = base::JoinPath(dir, project::kProxyFile);
  RETURN_IF_ERROR(media::GenerateProxy(*ctx, raw, proxy));
  emitProgress(kImportedTitle, kImportedDetail, 100);

  ProjectSummary p;
  p.name = base::BaseName(dir);
  p.created_at = base::FormatLocalDateTime(project::Now(effects_.clock));
  p.project_dir = dir;
  p.raw_video_path = raw;
  p.proxy_video_path = proxy;
  p.raw_size_mb = media::fileSizeMB(raw);
  p.proxy_size_mb = media::fileSizeMB(proxy);
  return p;
}

}  // namespace korvel::app
