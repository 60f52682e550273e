// The device list parsers: FFmpeg's DirectShow listing and its PulseAudio
// source listing, and what the recorder makes of a parsed list.
#include "recorder/devices.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvel::recorder;
  korvel::fuzz::Input in(data, size);
  MediaDevices dshow = ParseDShowDevices(in.rest());
  std::vector<PulseSource> sources = ParsePulseSources(in.rest());
  MediaDevices listed = LinuxDevices(sources, {{"cam", "/dev/video0"}});
  for (const auto& name : listed.all_audios) (void)ResolvePulseSource(sources, name);
  (void)dshow.toJson();
  return 0;
}
