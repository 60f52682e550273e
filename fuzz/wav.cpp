// The WAV length reader on any bytes: a length of zero or more, never a fault.
#include <cmath>

#include "fuzz_input.h"
#include "media/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::Input in(data, size);
  double seconds = korvel::media::MeasureWavBytes(in.rest());
  if (!(seconds >= 0) || std::isinf(seconds)) __builtin_trap();
  return 0;
}
