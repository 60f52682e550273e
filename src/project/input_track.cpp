/*
 * Stores the input track as JSON and each pointer picture as an image file. The pictures need a
 * conversion: premultiplied ARGB pixels become plain RGBA bytes after a text header.
 */
#include "project/input_track.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/files.h"
#include "project/texts.h"

namespace korvel::project {

base::Error SaveInputTrack(const std::string& path, const InputTrack& track) {
  return base::WriteJsonFile(path, track.toJson(), 0644);
}

base::Result<InputTrack> LoadInputTrack(const std::string& path) {
  auto text = base::ReadFile(path);
  if (!text.ok()) return {InputTrack{}, text.error()};
  return base::DecodeRecord<InputTrack>(*text);
}

base::Error SaveCursorImage(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
  // Both sides are widened before multiplying, so a large picture cannot overflow int.
  if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return base::Errorf(kBadCursorImageFmt, width, height, static_cast<int>(argb.size()));
  }
  std::string out =
      fmt::format("P7\nWIDTH {}\nHEIGHT {}\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
  out.reserve(out.size() + argb.size() * 4);
  for (uint32_t px : argb) {
    const unsigned a = px >> 24 & 0xff;
    auto channel = [a](unsigned premultiplied) {
      // Full transparency has no colour to recover, and dividing by it must not happen.
      if (a == 0) return char(0);
      // Adding a / 2 rounds to nearest: at alpha 128, 64 gives (16320 + 64) / 128 = 128. A channel
      // above its alpha stops at 255.
      return static_cast<char>(std::min(255u, (premultiplied * 255 + a / 2) / a));
    };
    out += channel(px >> 16 & 0xff);
    out += channel(px >> 8 & 0xff);
    out += channel(px & 0xff);
    out += static_cast<char>(a);
  }
  return base::WriteFileAtomic(path, out, 0644);
}

}  // namespace korvel::project
