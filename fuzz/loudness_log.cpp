// The reader of loudnorm's measure in an FFmpeg log: any log gives a measure
// of finite numbers or none.
#include <cmath>

#include "fuzz_input.h"
#include "render/loudness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::Input in(data, size);
  auto m = korvel::render::ParseLoudnessMeasure(in.rest());
  if (m) {
    for (double v : {m->input_i, m->input_tp, m->input_lra, m->input_thresh, m->target_offset}) {
      if (!std::isfinite(v)) __builtin_trap();
    }
    if (!std::isfinite(korvel::render::TrackGainDb(*m))) __builtin_trap();
  }
  return 0;
}
