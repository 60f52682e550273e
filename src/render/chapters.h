// render/chapters.h: the chapters of a finished video, one a step with its
// title, after an "Introducción" over the brand intro. They reach the viewer
// three ways: inside the MP4 (an FFmpeg metadata file the join maps), as a
// "chapters.vtt" beside the video, and as the lines a video description
// takes ("00:00 Introducción"). Times are the steps' first frames in the
// joined video, so each chapter starts on its step's own frame. Pure.
#pragma once

#include <string>
#include <vector>

#include "render/render_plan.h"
#include "render/segment.h"
#include "render/work_folder.h"

namespace korvel::render {

inline constexpr const char* kChaptersFile = "chapters.vtt";

struct Chapter {
  double start_sec = 0;
  double end_sec = 0;
  std::string title;
  bool operator==(const Chapter&) const = default;
};

// A step's chapter title: its caption, trimmed, or "Paso N" without one.
std::string ChapterTitle(const std::string& caption, int number);

// The chapters of a video whose intro lasts `introSec` (0 without one), whose
// steps are `titles` with clips of `outputSec`, and whose outro lasts
// `outroSec`. The first chapter starts at 0: the intro's, or the first
// step's; the last step's runs to the end of the video, outro included.
std::vector<Chapter> VideoChapters(double introSec, const std::vector<std::string>& titles,
                                   const std::vector<double>& outputSec, double outroSec);
// The chapters of a planned render: the steps' captions (in the plan's
// language) and clip lengths, with its cards' lengths.
std::vector<Chapter> RenderChapters(const RenderPlan& plan, const std::vector<SegmentInput>& steps, double introSec,
                                    double outroSec);

// The FFmpeg metadata file (";FFMETADATA1") carrying the chapters in
// milliseconds, their titles escaped as the format asks.
std::string FormatFFMetadata(const std::vector<Chapter>& chapters);
// A WebVTT file of chapter cues.
std::string FormatChaptersVTT(const std::vector<Chapter>& chapters);
// The chapter files of a video about to be joined: "chapters.vtt" beside
// `videoPath`, and the metadata file for the join in the work folder (its
// path answered).
base::Result<std::string> WriteChapterFiles(const WorkFolder& work, const std::string& videoPath,
                                            const std::vector<Chapter>& chapters);

// "MM:SS Title" a line (H:MM:SS past an hour), the whole second each starts
// in; lines joined by line feeds, none after the last.
std::string FormatChapterDescription(const std::vector<Chapter>& chapters);

}  // namespace korvel::render
