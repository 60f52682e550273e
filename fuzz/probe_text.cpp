// The parsers of FFmpeg's description of a media file (duration, size, sound).
#include <cmath>

#include "fuzz_input.h"
#include "media/probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvel::media;
  korvel::fuzz::Input in(data, size);
  double seconds = ParseDurationText(in.rest());
  if (std::isnan(seconds) || seconds < 0) __builtin_trap();
  Size dims = ParseDimensionsText(in.rest());
  if (dims.width <= 0 || dims.height <= 0) __builtin_trap();
  (void)MentionsAudio(in.rest());
  return 0;
}
