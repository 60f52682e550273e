// render/burn_captions.h: the file a caption is burned from. It is an ASS
// document (the house style in its own style line) whose dialogue text is
// written so that libass draws it exactly as typed: "<", ">", "{", "}", "\"
// and "-->" all stay. FFmpeg's SRT reader would drop tags and override blocks,
// so the SRT files handed to the user keep the raw text and are never burned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "render/segment.h"

namespace korvel::render {

// The house caption style: bold Segoe UI 15 (of a 288-line script), near-white
// on one half-transparent dark box around the whole caption, centred at the
// bottom (34 below, 48 at the sides).
extern const char* const kBurnStyleLine;

// Caption text as an ASS dialogue's text: "{" → "\{", "}" → "\}", every "\"
// followed by a word joiner (U+2060, drawn as nothing) so no "\n", "\N", "\h"
// or "\{" of the user's text is read as an escape; a line feed (CR LF, LF or
// CR) becomes a hard break "\N".
std::string AssDialogueText(std::string_view text);

// "H:MM:SS.cc" (centiseconds, rounded half away from zero); negatives count as 0.
std::string FormatASSTime(double seconds);

// The whole document: one dialogue per entry with text, in the entries' order.
std::string FormatBurnASS(const std::vector<TimelineEntry>& entries);

// The burn file of one step clip: the entry's text from 0 to `lengthSec`.
std::string StepBurnDocument(const TimelineEntry& entry, double lengthSec);

}  // namespace korvel::render
