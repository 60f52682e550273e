// render/filter_text.h: putting user text, paths and colours into FFmpeg filter
// graphs. A graph is parsed twice (graph level, then each filter's options), so
// text inside single quotes needs its own rules to arrive exactly as typed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::render {

// Text for drawtext's quoted `text='...'` (used with expansion=none, so "%" is
// literal): "\" → "\\", ":" → "\:", "'" → "'\\\''", CR and LF → blank.
std::string escapeDrawtext(std::string_view text);

// A path for a filter option inside single quotes (fontfile, subtitles):
// "\" → "\\", ":" → "\:" and "'" → "'\\\''", so a folder such as o'brien or
// a\b keeps the graph whole and names the right file.
std::string EscapeFilterPath(std::string_view path);

// "#RRGGBB" → "0xRRGGBB"; "0xRRGGBB" unchanged; anything else → `fallback`.
std::string normalizeFFmpegHex(std::string_view colour, std::string_view fallback);

// drawtext's font option: "fontfile='<path>':" for the first font found,
// "" when none is (FFmpeg's default font is then used).
std::string windowsFontOption();
// The candidate fonts in order: the Windows ones, then DejaVu.
const std::vector<std::string>& FontCandidates();
// The same choice with the existence test given.
std::string FontOptionFrom(const std::vector<std::string>& candidates,
                           const std::function<bool(const std::string&)>& exists);

}  // namespace korvel::render
