/*
 * Lays the steps of a render end to end as chapters and writes the result as FFmpeg metadata,
 * WebVTT or description lines. RenderChapters pairs plan and step data and passes titles and
 * lengths to VideoChapters, which keeps one running time, so each chapter starts exactly where the
 * one before ends. Each length goes through FrameTime before it is added. The formatters only read
 * the finished list and round its seconds on their own.
 */
#include "render/chapters.h"

#include <fmt/printf.h>

#include <cmath>

#include "base/files.h"
#include "base/text.h"
#include "render/step_args.h"
#include "render/texts.h"

namespace korvel::render {

namespace {

// START, END and the cue times share this rounding, so a chapter's end and the next one's start,
// equal as doubles, stay equal in milliseconds.
int64_t millis(double sec) { return std::llround(sec * 1000); }

// "=", ";", "#", "\" and line ends are written with a backslash before them.
std::string metadataValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A line feed gets its backslash here and is still written below, while a carriage return is
    // dropped without one.
    if (c == '=' || c == ';' || c == '#' || c == '\\' || c == '\n') out += '\\';
    if (c != '\r') out += c;
  }
  return out;
}

std::string vttTime(double sec) {
  // Rounding comes before the split, so 59.9996 s becomes 60000 ms and reads 00:01:00.000, never a
  // seconds field of 60.
  const int64_t ms = millis(sec);
  return fmt::sprintf("%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
}

// A cue's text: one line, and never the "-->" that would end it.
std::string vttText(const std::string& title) {
  return base::ReplaceAll(base::ReplaceAll(base::ReplaceAll(title, "\r", " "), "\n", " "), "-->", "->");
}

}  // namespace

std::string ChapterTitle(const std::string& caption, int number) {
  // Trimming comes first, so a caption of nothing but white space ends up empty and takes the
  // numbered title.
  std::string title = base::ReplaceAll(base::ReplaceAll(base::TrimSpace(caption), "\r", " "), "\n", " ");
  return title.empty() ? fmt::sprintf(kStepChapterFmt, number) : title;
}

std::vector<Chapter> VideoChapters(double introSec, const std::vector<std::string>& titles,
                                   const std::vector<double>& outputSec, double outroSec) {
  std::vector<Chapter> out;
  double t = 0;
  if (introSec > 0) {
    t = FrameTime(introSec);
    out.push_back(Chapter{0, t, kIntroChapterTitle});
  }
  for (size_t i = 0; i < titles.size() && i < outputSec.size(); ++i) {
    const double end = t + FrameTime(outputSec[i]);
    out.push_back(Chapter{t, end, titles[i]});
    t = end;
  }
  // Here t is the end of the last chapter. With FrameTime leaving the lengths as they are, intro
  // 2, steps 3 and 4 and outro 2 give 0-2, 2-5 and 5-11. Without steps the intro's chapter is
  // stretched; with no chapter at all the outro adds none.
  if (outroSec > 0 && !out.empty()) out.back().end_sec = t + FrameTime(outroSec);
  return out;
}

std::vector<Chapter> RenderChapters(const RenderPlan& plan, const std::vector<SegmentInput>& steps, double introSec,
                                    double outroSec) {
  std::vector<std::string> titles;
  std::vector<double> lengths;
  for (size_t i = 0; i < plan.steps.size() && i < steps.size(); ++i) {
    titles.push_back(ChapterTitle(steps[i].caption, static_cast<int>(i) + 1));
    lengths.push_back(plan.steps[i].output_sec);
  }
  return VideoChapters(introSec, titles, lengths, outroSec);
}

std::string FormatFFMetadata(const std::vector<Chapter>& chapters) {
  std::string out = ";FFMETADATA1\n";
  for (const Chapter& c : chapters) {
    out += fmt::sprintf("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s\n", millis(c.start_sec),
                        millis(c.end_sec), metadataValue(c.title));
  }
  return out;
}

std::string FormatChaptersVTT(const std::vector<Chapter>& chapters) {
  std::string out = "WEBVTT\n";
  for (size_t i = 0; i < chapters.size(); ++i) {
    const Chapter& c = chapters[i];
    out += fmt::sprintf("\n%d\n%s --> %s\n%s\n", i + 1, vttTime(c.start_sec), vttTime(c.end_sec), vttText(c.title));
  }
  return out;
}

std::string FormatChapterDescription(const std::vector<Chapter>& chapters) {
  std::string out;
  for (const Chapter& c : chapters) {
    // The small addition keeps a summed start such as 2.9999999 from being floored to 2.
    const int64_t s = static_cast<int64_t>(std::floor(c.start_sec + 1e-6));
    const std::string stamp = s >= 3600 ? fmt::sprintf("%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60)
                                        : fmt::sprintf("%02d:%02d", s / 60, s % 60);
    out += (out.empty() ? "" : "\n") + stamp + " " + c.title;
  }
  return out;
}

}  // namespace korvel::render

namespace korvel::render {

base::Result<std::string> WriteChapterFiles(const WorkFolder& work, const std::string& videoPath,
                                            const std::vector<Chapter>& chapters) {
  const std::string vtt = base::JoinPath(base::DirName(videoPath), kChaptersFile);
  // The metadata file is written only once this one has succeeded.
  if (base::Error err = base::WriteFileAtomic(vtt, FormatChaptersVTT(chapters), 0644)) {
    return base::Errorf(kChaptersWriteFailedFmt, err);
  }
  return work.write("chapters.txt", FormatFFMetadata(chapters));
}

}  // namespace korvel::render
