/*
 * Turns a step's cuts and redactions into FFmpeg filter text and maps recording moments onto the
 * cut picture. StepFrameCuts gives sorted, separate frame ranges, which the frame count, the
 * picture filter and the sound filter all take, so the three agree on what is gone. Redactions
 * become boxes through solidBox, chained by appendFilter. InsideCut and CutPictureTime work on the
 * raw seconds instead.
 */
#include "render/step_edits.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

namespace korvel::render {

namespace {
// CutSelectFilter spells this rate out as N/30, so the two must change together.
constexpr double kFps = 30;
int nearestFrame(double sec) { return static_cast<int>(std::lround(sec * kFps)); }

// One solid box over every pixel the region touches, with `tail` after its
// options; "" for a box without area.
std::string solidBox(const project::Redaction& r, const std::string& tail) {
  // Clamping the edges, not the width, keeps just the visible part of a box: x -0.1 with width 0.3
  // covers 0 to 0.2.
  const double x0 = std::clamp(r.x, 0.0, 1.0), y0 = std::clamp(r.y, 0.0, 1.0);
  const double x1 = std::clamp(r.x + r.width, 0.0, 1.0), y1 = std::clamp(r.y + r.height, 0.0, 1.0);
  if (x1 <= x0 || y1 <= y0) return "";
  return fmt::sprintf(
      "drawbox=x=floor(iw*%.6f):y=floor(ih*%.6f):w=ceil(iw*%.6f)-floor(iw*%.6f):h=ceil(ih*%.6f)-floor(ih*%.6f):"
      "color=black:t=fill%s",
      x0, y0, x1, x0, y1, y0, tail);
}

void appendFilter(std::string& to, const std::string& filter) {
  if (filter.empty()) return;
  if (!to.empty()) to += ",";
  to += filter;
}

}  // namespace

std::vector<FrameCut> StepFrameCuts(double startSec, double pictureSec, const std::vector<project::TimeCut>& cuts) {
  // Rounding to milliseconds and taking off 1e-6 keep float noise from adding a frame: 2.0001 s
  // gives 60 frames, 2.01 s gives 61.
  const int frames = std::max(1, static_cast<int>(std::ceil(std::round(pictureSec * 1000) / 1000 * kFps - 1e-6)));
  std::vector<FrameCut> in;
  for (const auto& c : cuts) {
    // A cut wholly outside the step clamps to an empty range and is dropped below.
    FrameCut f{std::clamp(nearestFrame(c.start_sec - startSec), 0, frames),
               std::clamp(nearestFrame(c.end_sec - startSec), 0, frames)};
    if (f.to > f.from) in.push_back(f);
  }
  std::sort(in.begin(), in.end(), [](const FrameCut& a, const FrameCut& b) { return a.from < b.from; });
  std::vector<FrameCut> out;
  for (const FrameCut& f : in) {
    // Needs the sort above; `<=` also joins ranges that touch, so [0,10) and [10,20) become
    // [0,20).
    if (!out.empty() && f.from <= out.back().to) {
      out.back().to = std::max(out.back().to, f.to);
    } else {
      out.push_back(f);
    }
  }
  return out;
}

int CutFrameCount(const std::vector<FrameCut>& cuts) {
  int n = 0;
  for (const auto& c : cuts) n += c.to - c.from;
  return n;
}

std::string CutSelectFilter(const std::vector<FrameCut>& cuts) {
  if (cuts.empty()) return "";
  std::string terms;
  for (size_t i = 0; i < cuts.size(); ++i) {
    // FFmpeg's between includes both ends, so [15,30) is written as 15 to 29.
    terms += fmt::sprintf("%sbetween(n,%d,%d)", i ? "+" : "", cuts[i].from, cuts[i].to - 1);
  }
  return fmt::sprintf("select='not(%s)',setpts=N/30/TB", terms);
}

std::string CutSoundFilter(const std::vector<FrameCut>& cuts) {
  if (cuts.empty()) return "";
  std::string terms;
  for (size_t i = 0; i < cuts.size(); ++i) {
    terms += fmt::sprintf("%sbetween(t,%.4f,%.4f)", i ? "+" : "", cuts[i].from / kFps, cuts[i].to / kFps);
  }
  return fmt::sprintf("aselect='not(%s)',asetpts=N/SR/TB", terms);
}

std::string RedactionFilter(double startSec, const std::vector<project::Redaction>& redactions) {
  std::string out;
  const double half = 0.5 / kFps;
  for (const auto& r : redactions) {
    if (r.end_sec <= r.start_sec) continue;
    // A box from 12 to 13 s in a step starting at 10 is enabled from 1.9833 to 3.0167.
    appendFilter(
        out, solidBox(r, fmt::sprintf(":enable='between(t,%.4f,%.4f)'", std::max(0.0, r.start_sec - startSec - half),
                                      r.end_sec - startSec + half)));
  }
  return out;
}

std::string RedactionFilterAt(double t, const std::vector<project::Redaction>& redactions) {
  std::string out;
  const double half = 0.5 / kFps;
  for (const auto& r : redactions) {
    if (t < r.start_sec - half || t > r.end_sec + half) continue;
    appendFilter(out, solidBox(r, ""));
  }
  return out;
}

bool InsideCut(double t, const std::vector<project::TimeCut>& cuts) {
  for (const auto& c : cuts) {
    if (t >= c.start_sec && t < c.end_sec) return true;
  }
  return false;
}

double CutPictureTime(double t, double startSec, const std::vector<project::TimeCut>& cuts) {
  double out = t - startSec;
  for (const auto& c : cuts) {
    const double from = std::max(c.start_sec, startSec);
    if (c.end_sec <= from || t <= from) continue;
    // Takes off the part of the cut already passed: with start 10 and a cut from 12 to 14, t=13
    // gives 2 and t=15 gives 3.
    out -= std::min(t, c.end_sec) - from;
  }
  return std::max(0.0, out);
}

}  // namespace korvel::render
