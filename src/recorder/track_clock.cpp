/*
 * Turns the segments of a paused recording into FFmpeg command lines that build one continuous
 * track per source. Start times read from FFmpeg's output become offsets in LayOnScreenClock,
 * which yields one piece per screen span; the two join functions then write a filter chain for
 * each piece and concatenate them. Nothing is run here: the functions return argument lists.
 * Pieces without a path get a generated source instead of an input, so input numbers and piece
 * numbers can differ.
 */
#include "recorder/track_clock.h"

#include <re2/re2.h>

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "base/files.h"

namespace korvel::recorder {
namespace {

std::string sec(double v) { return fmt::format("{:.6f}", v); }

// The sound segments and tracks are recorded at this rate.
constexpr int kTrackRate = 44100;
// Lengths and shifts become whole samples, rounded to the nearest: 0.5 s is 22050.
long samplesIn(double seconds) { return std::lround(seconds * kTrackRate); }

// Pictures read on their own time stamps (-copyts) and moved by their offsets.
void addInputs(std::vector<std::string>& args, const std::vector<TrackPiece>& pieces) {
  for (const auto& p : pieces) {
    // A gap adds no input, and the caller's input counter must skip the same pieces to stay in
    // step.
    if (p.path.empty()) continue;
    // FFmpeg applies -itsoffset to the next -i, so it has to precede its file.
    args.insert(args.end(), {"-itsoffset", sec(p.offset_sec), "-i", p.path});
  }
}

// "[p0][p1]concat=n=2:v=V:a=A[out]" after the pieces' own chains.
std::string joinGraph(const std::vector<std::string>& chains, bool video) {
  std::string graph, labels;
  for (size_t i = 0; i < chains.size(); ++i) {
    graph += chains[i] + fmt::format("[p{}];", i);
    labels += fmt::format("[p{}]", i);
  }
  return graph + labels + fmt::format("concat=n={}:v={}:a={}[out]", chains.size(), video ? 1 : 0, video ? 0 : 1);
}

}  // namespace

std::optional<double> CaptureStartTime(const std::string& ffmpegOutput) {
  static const RE2 start(R"(Duration: [^,\n]*, start: (-?[0-9]+\.[0-9]+))");
  std::string value;
  if (!RE2::PartialMatch(ffmpegOutput, start, &value)) return std::nullopt;
  const double t = std::strtod(value.c_str(), nullptr);
  // A source that does not stamp with the wall clock starts near 0.
  if (t < 1e8) return std::nullopt;
  return t;
}

double StampLeadSec(uint64_t stampedTicks, uint64_t packets, uint32_t timescale, int samplesPerPacket) {
  if (timescale == 0) return 0;
  const double samples = static_cast<double>(packets) * samplesPerPacket;
  // Subtracting samples from ticks needs a timescale equal to the sample rate. At 44100, 10
  // packets hold 10240 samples; if the stamps span 54340 ticks, the lead is 1 s.
  return (static_cast<double>(stampedTicks) - samples) / timescale;
}

int SegmentNumber(const std::string& path) {
  static const RE2 number(R"(_([0-9]+)\.[^.]*$)");
  int n = 0;
  // A number too large for an int fails the match and also gives 0.
  return RE2::PartialMatch(base::BaseName(path), number, &n) ? n : 0;
}

std::vector<TrackPiece> LayOnScreenClock(const std::vector<ScreenSpan>& screen,
                                         const std::vector<TrackSegment>& track) {
  std::vector<TrackPiece> out;
  for (const auto& span : screen) {
    TrackPiece piece;
    piece.duration_sec = span.duration_sec;
    for (const auto& seg : track) {
      if (SegmentNumber(seg.path) != span.number) continue;
      piece.path = seg.path;
      // A track starting at 12.5 against a screen start of 12.0 gets +0.5, meaning it begins late.
      if (seg.start && span.start) piece.offset_sec = *seg.start - *span.start;
    }
    out.push_back(piece);
  }
  return out;
}

std::vector<std::string> SoundTrackJoinArgs(const std::vector<TrackPiece>& pieces, const SoundTrackFormat& format,
                                            const std::string& output) {
  std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y"};
  for (const auto& p : pieces) {
    if (!p.path.empty()) args.insert(args.end(), {"-i", p.path});
  }
  const std::string layout = format.channels == 1 ? "mono" : "stereo";
  std::vector<std::string> chains;
  int input = 0;
  for (const auto& p : pieces) {
    // apad adds silence without end and atrim then cuts at the exact sample, so short and long
    // pieces both fit: 2.5 s gives 110250. A common rate and layout lets concat accept every
    // piece.
    const std::string end = fmt::format("apad,atrim=end_sample={},aformat=sample_rates={}:channel_layouts={}",
                                        samplesIn(p.duration_sec), kTrackRate, layout);
    if (p.path.empty()) {
      chains.push_back(fmt::format("anullsrc=r={}:cl={},{}", kTrackRate, layout, end));
      continue;
    }
    // The samples end to end (their time stamps run ahead at a cold start),
    // moved by the offset: silence before a late start, an early one cut.
    const long shift = samplesIn(p.offset_sec);
    // An offset of 0.5 s delays by 22050 samples, while -0.25 s drops the first 11025. atrim keeps
    // the old time stamps, so they are restarted from zero after the cut.
    const std::string placed = shift >= 0 ? fmt::format("adelay=delays={}S:all=1", shift)
                                          : fmt::format("atrim=start_sample={},asetpts=N/SR/TB", -shift);
    chains.push_back(fmt::format("[{}:a]asetpts=N/SR/TB,{},{}", input++, placed, end));
  }
  args.insert(args.end(), {"-filter_complex", joinGraph(chains, false), "-map", "[out]", "-c:a", "aac", "-ar",
                           std::to_string(kTrackRate), "-ac", std::to_string(format.channels), "-b:a", format.bitrate,
                           "-movflags", "+faststart", output});
  return args;
}

std::vector<std::string> WebcamTrackJoinArgs(const std::vector<TrackPiece>& pieces, int width, int height,
                                             const std::string& output) {
  std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y", "-copyts"};
  addInputs(args, pieces);
  std::vector<std::string> chains;
  int input = 0;
  for (const auto& p : pieces) {
    // The last picture is cloned endlessly until trim ends the piece at its length. Equal size,
    // pixel shape and format are needed for concat.
    const std::string end =
        fmt::format("tpad=stop=-1:stop_mode=clone,trim=end={},setpts=PTS-STARTPTS,scale={}:{},setsar=1,format=yuv420p",
                    sec(p.duration_sec), width, height);
    if (p.path.empty()) {
      chains.push_back(fmt::format("color=c=black:s={}x{}:r=30,{}", width, height, end));
    } else {
      // start_time=0 repeats the first picture from zero up to a late start and drops pictures
      // stamped before zero. With an offset of 0.5 s, that fills about 15 frames.
      chains.push_back(fmt::format("[{}:v]fps=30:start_time=0,{}", input++, end));
    }
  }
  args.insert(args.end(),
              {"-filter_complex", joinGraph(chains, true), "-map", "[out]", "-c:v", "libx264", "-preset", "veryfast",
               "-crf", "20", "-pix_fmt", "yuv420p", "-r", "30", "-movflags", "+faststart", output});
  return args;
}

}  // namespace korvel::recorder
