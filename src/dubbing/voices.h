// dubbing/voices.h: the choices of the voice job that can be checked alone:
// which voice and style a call uses and how far along its progress is.
#pragma once

#include <string>

#include "api/records.h"
#include "dubbing/dub_records.h"
#include "dubbing/languages.h"

namespace korvel::dubbing {

// The request's voice, else the dub's stored one, else the language default;
// "auto" in any letter case stands for the language default.
std::string ResolveVoice(const std::string& requested, const std::string& stored, const LanguageOption& lang);
// The request's style, else the stored one, else the language default (trimmed).
std::string ResolveStyle(const std::string& requested, const std::string& stored, const LanguageOption& lang);
// Percent shown before clip k (from 0) of n: the whole part of k / n × 95.
int VoiceProgressPercent(int k, int n);

// Takes the answer's clip for the segment's id: its file and length (measured,
// or the service's when the file is not a readable WAV), in hundredths.
void AttachClip(DubSegment& seg, const api::TTSResponse& answer);

}  // namespace korvel::dubbing
