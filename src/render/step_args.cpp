/*
 * Builds the FFmpeg argument lists for a step's picture, a step's sound and the two joins, along
 * with the text of the concat lists. Lengths are counted in whole frames at 30 fps through
 * FrameCount and FrameTime, which is what keeps separately made pictures and sounds aligned. The
 * output of SoundJoinArgs is meant as the `sound` of JoinArgs, which copies it beside the
 * pictures. Argument order matters throughout, because FFmpeg applies options to the next input or
 * output named after them.
 */
#include "render/step_args.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "render/audio_mix.h"
#include "render/brand_clip.h"
#include "render/filter_text.h"
#include "render/picture_run.h"

namespace korvel::render {

namespace {
std::string sec(double v) { return fmt::sprintf("%.3f", v); }

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}
}  // namespace

// Rounding to milliseconds first matches the printed durations: 2.0004 s prints as 2.000 and gives
// 60 frames, where the raw value would give 61. 2.01 s gives 60.3, so 61 frames. The small
// subtraction stops floating-point error from adding a frame to a whole product, and a length of
// zero still gives one frame.
int FrameCount(double sec) {
  const double printed = std::round(sec * 1000) / 1000;
  return std::max(1, static_cast<int>(std::ceil(printed * 30 - 1e-6)));
}

double FrameTime(double sec) { return FrameCount(sec) / 30.0; }

// The join copies the pictures, so clips need matching encodings. At this time scale a frame lasts
// exactly 15360 / 30 = 512 ticks.
std::vector<std::string> ClipPictureEncodingArgs() {
  return {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-r", "30", "-video_track_timescale", "15360"};
}

std::vector<std::string> ClipSoundArgs() { return {"-c:a", "pcm_s16le", "-ar", "24000", "-ac", "1"}; }

std::vector<std::string> StepClipArgs(const StepClipPlan& p) {
  return PictureRunArgs({p}, PictureRun{0, 1, p.clip_path, p.subtitles_path}, 0);
}

std::vector<std::string> StepSoundArgs(const StepClipPlan& p) {
  std::vector<std::string> args = {"-y"};
  const double soundSec = FrameTime(p.output_sec);
  int next = 0;
  // Each index is the FFmpeg input number, taken in the order of the "-i" arguments, with -1 for
  // absent. With no voice but both tracks, mic is 0 and system is 1. A new input must take its
  // number where it is added.
  int voice = -1, mic = -1, system = -1, silent = -1;
  // The tracks play along with the recording: over a step with cuts they are
  // read over the whole range and lose the cut stretches.
  const double cutSec = CutFrameCount(p.cuts) / 30.0;
  // With 5 s of output and 30 cut frames, 6.000 s of each track is read, and the cut filter then
  // takes out the extra second.
  const std::string trackSec = sec(p.output_sec + cutSec);
  if (!p.voice.empty()) {
    append(args, {"-i", p.voice});
    voice = next++;
  }
  if (p.multitrack && !p.mic.empty()) {
    // Placed before "-i", the seek and the length apply to this track alone.
    append(args, {"-ss", sec(p.start_sec), "-t", trackSec, "-i", p.mic});
    mic = next++;
  }
  if (p.multitrack && !p.system.empty()) {
    append(args, {"-ss", sec(p.start_sec), "-t", trackSec, "-i", p.system});
    system = next++;
  }
  // A step with nothing to play still needs an input, so that it gets a sound file of its full
  // length.
  if (voice < 0 && mic < 0 && system < 0) {
    append(args, {"-f", "lavfi", "-i", kSilentSource});
    silent = next++;
  }
  if (p.multitrack) {
    AudioGraph mixed =
        BuildMultitrackAudioFilter(voice, mic, system, soundSec, p.mix, p.mic_cleanup, CutSoundFilter(p.cuts));
    append(args, {"-filter_complex", mixed.graph, "-map", "[" + mixed.label + "]"});
  } else if (voice >= 0) {
    // Padding fills the time after a short voice; the "-t" below cuts a long one.
    append(args, {"-af", fmt::sprintf("apad=whole_dur=%.3f", soundSec), "-map", fmt::sprintf("%d:a:0", voice)});
  } else {
    // Without multitrack neither track was opened, so having no voice means the silent input was
    // added and its index is valid.
    append(args, {"-map", fmt::sprintf("%d:a:0", silent)});
  }
  // Six decimals, since frame times are rarely whole milliseconds: 61 frames last 2.033333 s.
  append(args, {"-t", fmt::sprintf("%.6f", soundSec)});
  append(args, ClipSoundArgs());
  args.push_back(p.sound_path);
  return args;
}

std::string SubtitlesFilter(const std::string& subtitlesPath) {
#ifdef _WIN32
  const std::string path = base::ReplaceAll(subtitlesPath, "\\", "/");
#else
  const std::string& path = subtitlesPath;
#endif
  return fmt::sprintf("subtitles='%s'", EscapeFilterPath(path));
}

std::vector<std::string> SoundJoinArgs(const std::string& soundList, const std::string& output,
                                       const std::string& filter) {
  // "-safe 0" lets the list name absolute paths, which the concat demuxer otherwise refuses.
  std::vector<std::string> args = {"-y", "-f", "concat", "-safe", "0", "-i", soundList};
  if (!filter.empty()) append(args, {"-af", filter});
  append(args, {"-c:a", "aac", "-ar", "24000", "-ac", "1", "-b:a", "128k", output});
  return args;
}

std::vector<std::string> JoinArgs(const std::string& pictureList, const std::string& sound, const std::string& output,
                                  const std::string& soundLanguage, const std::string& chapters) {
  // The inputs are numbered 0 for pictures, 1 for sound and 2 for chapters. Input 2 exists only
  // with a chapters file, so "-map_chapters" hangs on the same condition.
  std::vector<std::string> args = {"-y", "-f", "concat", "-safe", "0", "-i", pictureList, "-i", sound};
  if (!chapters.empty()) append(args, {"-f", "ffmetadata", "-i", chapters});
  append(args, {"-map", "0:v:0", "-map", "1:a:0"});
  if (!chapters.empty()) append(args, {"-map_chapters", "2"});
  append(args, {"-c", "copy", "-movflags", "+faststart"});
  if (!soundLanguage.empty()) append(args, {"-metadata:s:a:0", "language=" + soundLanguage});
  args.push_back(output);
  return args;
}

std::string ConcatLine(const std::string& clipPath) {
#ifdef _WIN32
  std::string path = base::ReplaceAll(clipPath, "\\", "/");
#else
  const std::string& path = clipPath;
#endif
  // A quote inside the path closes the string, adds an escaped quote and reopens it: it's.mp4
  // becomes 'it'\''s.mp4'. The Windows slash change has to come first, or it would turn this
  // backslash too.
  return "file '" + base::ReplaceAll(path, "'", "'\\''") + "'";
}

std::string ConcatListText(const std::vector<std::string>& lines) {
  std::string list;
  // The line feed goes before every line but the first, and an empty list gives empty text.
  for (size_t i = 0; i < lines.size(); ++i) list += (i ? "\n" : "") + lines[i];
  return list;
}

}  // namespace korvel::render
