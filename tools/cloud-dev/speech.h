// speech.h: the development cloud's voice clips: 16-bit mono WAV at 24000 Hz,
// spoken by espeak-ng when it is installed, otherwise a soft tone as long as
// the text would take to say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace korvel::clouddev {

inline constexpr int kSpeechRate = 24000;

struct SpeechClip {
  std::string wav;  // the file's bytes
  double duration_sec = 0;
};

// `work_dir` holds espeak-ng's temporary output; `voice_id` picks a voice variant.
base::Result<SpeechClip> Synthesize(const std::string& work_dir, const std::string& voice_id, const std::string& text);

// Pure helpers, exposed for the tests of the tool.
std::string EncodeWav(const std::vector<int16_t>& samples, int rate);
std::vector<int16_t> ToneSamples(double seconds, int rate);

}  // namespace korvel::clouddev
