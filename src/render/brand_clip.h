// render/brand_clip.h: the intro and outro clips of a render. A video the user
// chose is re-encoded into the render's frame and encoding; otherwise a card is
// drawn from the brand kit (background, two accent bars, title, second line,
// optional logo, fades). Every argument list is built by a pure function.
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "render/effect_config.h"

namespace korvel::render {

inline constexpr const char* kSilentSource = "anullsrc=channel_layout=mono:sample_rate=24000";

// The shared clip encoding, from "-c:v" to "-b:a" (with the MP4 time scale
// that the concat demuxer needs to join the clips).
std::vector<std::string> ClipEncodingArgs();

struct CardLayout {
  int width = 1920;  // even
  int height = 1080;  // even
  int title_font = 56;
  int second_font = 28;
  int bar_height = 8;
  int logo_height = 172;
};
// The frame (1920x1080 when either side is below 64, then made even) and the
// sizes that follow from its height.
CardLayout cardLayout(int width, int height);

// The title as drawn (already escaped): shortened to 54 code points, else the
// brand name, else "KORVEL Studio".
std::string CardTitleText(const std::string& title, const std::string& brandName);
// The second line as drawn (escaped), shortened to 72 code points; may be "".
std::string CardSecondLineText(const std::string& secondLine);

// Arguments that re-encode a user's clip to W×H at 30 fps; a clip without
// sound gets a silent track.
std::vector<std::string> BrandClipReencodeArgs(const std::string& source, const std::string& output, int width,
                                               int height, bool sourceHasAudio);

// Arguments that draw a card of `lengthSec` (at least 1, else 2.5). `logoPath`
// is "" when no logo is drawn; `fontOption` is drawtext's font option.
std::vector<std::string> BrandCardArgs(const std::string& output, int width, int height, double lengthSec,
                                       const std::string& title, const std::string& secondLine,
                                       const BrandKitOptions& kit, const std::string& logoPath,
                                       const std::string& fontOption);
// Whether a card is drawn, not made from a user's video (none named, or the
// file is missing).
bool IsDrawnCard(const std::string& sourceVideo);
// The card length actually drawn.
double CardLength(double lengthSec);

// A finished card made ready for the join: its picture copied without sound
// and its sound as PCM of `sound_sec`. A card carries its own logo, so the
// watermark of the steps is never laid over it.
struct CardSplitPlan {
  std::string card;
  double sound_sec = 0;
  std::string picture_out;
  std::string sound_out;
};
std::vector<std::string> CardSplitArgs(const CardSplitPlan& plan);

// Produces the clip at `output` and answers its length in seconds (0 on error).
base::Result<double> NormalizeOrGenerateBrandClip(const base::Context& ctx, const std::string& ffmpeg,
                                                  const std::string& output, const std::string& sourceVideo, int width,
                                                  int height, double lengthSec, const std::string& title,
                                                  const std::string& secondLine, const BrandKitOptions& kit);

// A card made ready for the join: produced at `card` as above, then split into
// `pictureOut` and `soundOut` (PCM of its frame time). Answers its length.
base::Result<double> MakeJoinCard(const base::Context& ctx, const std::string& ffmpeg, const std::string& card,
                                  const std::string& sourceVideo, int width, int height, double lengthSec,
                                  const std::string& title, const std::string& secondLine, const BrandKitOptions& kit,
                                  const std::string& pictureOut, const std::string& soundOut);

}  // namespace korvel::render
