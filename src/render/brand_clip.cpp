/*
 * Makes the brand cards that are joined to a tutorial. A source video that exists is re-encoded to
 * the frame size; otherwise a card is drawn from the title, second line, colours and logo. Both
 * ways end in the same encoding arguments, so the clips match. MakeJoinCard then splits the
 * finished clip into a picture file and a sound file for the join. The functions that return
 * argument lists run nothing themselves, and a failed FFmpeg run comes back as an error.
 */
#include "render/brand_clip.h"

#include <fmt/printf.h>

#include <algorithm>

#include "base/files.h"
#include "base/text.h"
#include "media/ffmpeg_run.h"
#include "media/probe.h"
#include "render/filter_text.h"
#include "render/step_args.h"
#include "render/texts.h"

namespace korvel::render {

namespace {
constexpr const char* kDefaultBackground = "0x0f172a";
constexpr const char* kDefaultAccent = "0x2563eb";
constexpr const char* kDefaultText = "0xf8fafc";
constexpr const char* kDefaultTitle = "KORVEL Studio";
constexpr double kDefaultCardLength = 2.5;

// The limit counts characters, not bytes, so an accented letter is not cut in half. With max 54 a
// longer text keeps 53 characters plus the ellipsis. max must be at least 1, because max - 1 is
// unsigned and would wrap at 0.
std::string shorten(const std::string& text, size_t max) {
  if (base::RuneCount(text) <= max) return text;
  return base::TruncateRunes(text, max - 1) + "…";
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}
}  // namespace

std::vector<std::string> ClipEncodingArgs() {
  std::vector<std::string> args = ClipPictureEncodingArgs();
  // The sound has the same 24000 Hz rate as the step mix.
  append(args, {"-c:a", "aac", "-ar", "24000", "-ac", "1", "-b:a", "128k"});
  return args;
}

CardLayout cardLayout(int width, int height) {
  // One side that is too small or unknown replaces both, so 0 x 720 becomes 1920 x 1080 and not a
  // mix of the two.
  if (width < 64 || height < 64) {
    width = 1920;
    height = 1080;
  }
  CardLayout l;
  // The integer division rounds down to an even side, 1081 to 1080, as yuv420p halves the colour
  // planes in both directions.
  l.width = width / 2 * 2;
  l.height = height / 2 * 2;
  const double h = l.height;
  // Sizes follow the height and have a floor that keeps them readable on small videos. At 1080
  // they are 56, 28, 8 and 172; at 360 all four floors apply: 28, 18, 6 and 64.
  l.title_font = static_cast<int>(std::max(28.0, 0.052 * h));
  l.second_font = static_cast<int>(std::max(18.0, 0.026 * h));
  l.bar_height = static_cast<int>(std::max(6.0, 0.008 * h));
  l.logo_height = static_cast<int>(std::max(64.0, 0.16 * h)) / 2 * 2;
  return l;
}

std::string CardTitleText(const std::string& title, const std::string& brandName) {
  // The text is shortened before it is escaped, so the limit counts the title's own characters and
  // the cut cannot fall inside an escape.
  std::string drawn = escapeDrawtext(shorten(title, 54));
  // Emptiness is tested on the escaped text, which is what gets drawn. The brand name comes next
  // and the built-in title last, so a card has some title.
  if (drawn.empty()) drawn = escapeDrawtext(brandName);
  if (drawn.empty()) drawn = kDefaultTitle;
  return drawn;
}

std::string CardSecondLineText(const std::string& secondLine) { return escapeDrawtext(shorten(secondLine, 72)); }

// A path whose file is gone counts as no source, so the card is drawn instead of the render
// failing.
bool IsDrawnCard(const std::string& sourceVideo) { return sourceVideo.empty() || !base::PathExists(sourceVideo); }

// Zero, negative and anything else under one second become 2.5; exactly 1 is kept.
double CardLength(double lengthSec) { return lengthSec < 1 ? kDefaultCardLength : lengthSec; }

std::vector<std::string> BrandClipReencodeArgs(const std::string& source, const std::string& output, int width,
                                               int height, bool sourceHasAudio) {
  CardLayout l = cardLayout(width, height);
  // The source is fitted inside the frame without distortion and centred on black: 1440 x 1080 in
  // a 1920 x 1080 frame gets 240 pixels on each side.
  std::string chain = fmt::sprintf(
      "scale=%d:%d:force_original_aspect_ratio=decrease,pad=%d:%d:(ow-iw)/2:(oh-ih)/2:color=black,fps=30,"
      "format=yuv420p",
      l.width, l.height, l.width, l.height);
  std::vector<std::string> args;
  if (sourceHasAudio) {
    args = {"-y", "-i", source, "-vf", chain};
  } else {
    // The silent input stands in for the missing sound, so the clip has an audio stream like the
    // others. -shortest keeps the silence from running on past the picture, and the question mark
    // lets the source's absent audio be skipped without an error.
    args = {"-y",  "-i",   source,  "-f",   "lavfi",  "-i",   kSilentSource, "-vf",
            chain, "-map", "0:v:0", "-map", "0:a:0?", "-map", "1:a:0",       "-shortest"};
  }
  append(args, ClipEncodingArgs());
  args.push_back(output);
  return args;
}

std::vector<std::string> BrandCardArgs(const std::string& output, int width, int height, double lengthSec,
                                       const std::string& title, const std::string& secondLine,
                                       const BrandKitOptions& kit, const std::string& logoPath,
                                       const std::string& fontOption) {
  CardLayout l = cardLayout(width, height);
  double length = CardLength(lengthSec);
  std::string background = normalizeFFmpegHex(kit.secondary_color, kDefaultBackground);
  std::string accent = normalizeFFmpegHex(kit.primary_color, kDefaultAccent);
  std::string text = normalizeFFmpegHex(kit.text_color, kDefaultText);
  std::string titleText = CardTitleText(title, kit.brand_name);
  std::string secondText = CardSecondLineText(secondLine);
  // The logo is centred 90 pixels above the middle. To make room, the title moves from 18 above
  // the middle to 56 below it, and the second line from 38 to 110 below.
  bool logo = !logoPath.empty();
  // The default card of 2.5 seconds starts its fade at 2.1; the fade lasts 0.35, so it is over
  // just before the card ends.
  double fadeOut = std::max(0.2, length - 0.4);

  // expansion=none: titles are user text, and a "%" must be drawn, not expanded.
  std::vector<std::string> chain = {
      fmt::sprintf("drawbox=x=0:y=0:w=iw:h=%d:color=%s:t=fill", l.bar_height, accent),
      fmt::sprintf("drawbox=x=0:y=ih-%d:w=iw:h=%d:color=%s:t=fill", l.bar_height, l.bar_height, accent),
      fmt::sprintf("drawtext=%sexpansion=none:text='%s':fontcolor=%s:fontsize=%d:x=(w-text_w)/2:y=%s", fontOption,
                   titleText, text, l.title_font, logo ? "(h-text_h)/2+56" : "(h-text_h)/2-18"),
  };
  if (!secondText.empty()) {
    chain.push_back(
        fmt::sprintf("drawtext=%sexpansion=none:text='%s':fontcolor=%s@0.82:fontsize=%d:x=(w-text_w)/2:y=%s",
                     fontOption, secondText, text, l.second_font, logo ? "(h-text_h)/2+110" : "(h-text_h)/2+38"));
  }
  // The card's fades; the logo takes the same ones on its alpha.
  auto fades = [fadeOut](const char* option) {
    // For the default card and an empty option this gives
    // fade=t=in:st=0:d=0.35,fade=t=out:st=2.10:d=0.35.
    return fmt::sprintf("fade=t=in:st=0:d=0.35%s,fade=t=out:st=%.2f:d=0.35%s", option, fadeOut, option);
  };
  chain.push_back(fades("") + ",format=yuv420p");
  std::string joined;
  for (size_t i = 0; i < chain.size(); ++i) joined += (i ? "," : "") + chain[i];

  std::string bgSource = fmt::sprintf("color=c=%s:s=%dx%d:r=30:d=%.3f", background, l.width, l.height, length);
  // The order of the inputs is relied on below: 0 is the background, 1 the silence and 2 the logo
  // when there is one.
  std::vector<std::string> args = {"-y", "-f", "lavfi", "-i", bgSource, "-f", "lavfi", "-i", kSilentSource};
  if (logo) {
    // The logo fades with the card: a still image is one frame, so it is held
    // for the card's length first, then its alpha takes the card's fades.
    std::string graph = fmt::sprintf(
        "[0:v]%s[bg];[2:v]scale=-2:%d,format=rgba,tpad=stop_mode=clone:stop_duration=%.3f,%s[lg];"
        "[bg][lg]overlay=(W-w)/2:(H-h)/2-90:format=auto,format=yuv420p[vout]",
        joined, l.logo_height, length, fades(":alpha=1"));
    append(args, {"-i", logoPath, "-filter_complex", graph, "-map", "[vout]"});
  } else {
    append(args, {"-vf", joined, "-map", "0:v:0"});
  }
  // The limit serves both branches. It ends the silence, and it also cuts the held logo, which is
  // its own frame plus a full card length of padding.
  append(args, {"-map", "1:a:0", "-t", fmt::sprintf("%.3f", length)});
  append(args, ClipEncodingArgs());
  args.push_back(output);
  return args;
}

std::vector<std::string> CardSplitArgs(const CardSplitPlan& p) {
  // One run writes two files, and the options before each output name belong to that output alone.
  // The picture is copied, so splitting costs it no quality.
  std::vector<std::string> args = {"-y", "-i", p.card, "-map", "0:v:0", "-c:v", "copy"};
  // apad adds silence without end, so -t is what finishes the file, at exactly sound_sec even when
  // the card's sound is shorter. Six decimals keep the rounding well below one sample at 24000 Hz,
  // which lasts about 42 microseconds.
  append(args, {p.picture_out, "-map", "0:a:0", "-af", "apad", "-t", fmt::sprintf("%.6f", p.sound_sec)});
  append(args, ClipSoundArgs());
  args.push_back(p.sound_out);
  return args;
}

base::Result<double> NormalizeOrGenerateBrandClip(const base::Context& ctx, const std::string& ffmpeg,
                                                  const std::string& output, const std::string& sourceVideo, int width,
                                                  int height, double lengthSec, const std::string& title,
                                                  const std::string& secondLine, const BrandKitOptions& kit) {
  const std::string& source = sourceVideo;
  if (!IsDrawnCard(source)) {
    double length = media::ProbeVideoDuration(ctx, source);
    bool audio = media::hasAudioStream(ctx, ffmpeg, source);
    if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, BrandClipReencodeArgs(source, output, width, height, audio),
                                           base::DirName(output))) {
      return base::Result<double>(0.0, base::Errorf(kBrandClipFailedFmt, err));
    }
    // A source without a stated duration (a raw stream) still plays for its
    // real length in the joined video; the re-encoded clip states it, and the
    // subtitles are shifted by it.
    if (length <= 0) length = media::ProbeVideoDuration(ctx, output);
    // The requested length is the last resort, when neither the source nor the new clip states
    // one.
    if (length <= 0) length = lengthSec;
    return length;
  }

  std::string logo = kit.logo_path;
  // A logo file that is gone is dropped, and the card is drawn in its layout without one. As an
  // input it would make FFmpeg fail.
  if (!logo.empty() && !base::PathExists(logo)) logo.clear();
  auto args = BrandCardArgs(output, width, height, lengthSec, title, secondLine, kit, logo, windowsFontOption());
  if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, args, base::DirName(output))) {
    return base::Result<double>(0.0, base::Errorf(kBrandCardFailedFmt, err));
  }
  // BrandCardArgs applied the same rule, so the answer is the length really drawn: a request for 0
  // answers 2.5.
  return CardLength(lengthSec);
}

base::Result<double> MakeJoinCard(const base::Context& ctx, const std::string& ffmpeg, const std::string& card,
                                  const std::string& sourceVideo, int width, int height, double lengthSec,
                                  const std::string& title, const std::string& secondLine, const BrandKitOptions& kit,
                                  const std::string& pictureOut, const std::string& soundOut) {
  auto drawn =
      NormalizeOrGenerateBrandClip(ctx, ffmpeg, card, sourceVideo, width, height, lengthSec, title, secondLine, kit);
  if (!drawn.ok()) return drawn;
  // Only the sound is cut to the FrameTime of the length; the caller gets the length as
  // NormalizeOrGenerateBrandClip answered it.
  CardSplitPlan split{card, FrameTime(*drawn), pictureOut, soundOut};
  if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, CardSplitArgs(split), base::DirName(card))) {
    return base::Result<double>(0.0, base::Errorf(kBrandCardFailedFmt, err));
  }
  return drawn;
}

}  // namespace korvel::render
