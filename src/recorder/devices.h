// recorder/devices.h: the capture devices offered before a recording: cameras,
// microphones and system-sound sources. On Linux they come from PulseAudio (or
// PipeWire) through FFmpeg and from video4linux; the DirectShow text parser is
// the Windows listing, kept pure so it is checked without a device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/json_fields.h"

namespace korvel::recorder {

struct MediaDevices {
  std::vector<std::string> cameras;
  std::vector<std::string> microphones;
  std::vector<std::string> system_audios;
  std::vector<std::string> all_audios;

  // Every list is written, [] when empty.
  KORVEL_JSON_RECORD(MediaDevices);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("cameras", s.cameras);
    v("microphones", s.microphones);
    v("system_audios", s.system_audios);
    v("all_audios", s.all_audios);
  }
};

// The devices of this machine, by their human names. Never fails: no FFmpeg,
// a listing that takes over 5 seconds or an odd text give empty lists.
MediaDevices ListMediaDevices(const base::Context& ctx);

// FFmpeg's DirectShow device list ("-list_devices true -f dshow -i dummy"),
// in both of its layouts.
MediaDevices ParseDShowDevices(std::string_view text);
// Adds an audio device to all_audios and to system_audios (loopback names such
// as "Stereo Mix" or "CABLE Output") or microphones.
void classifyAudioDevice(const std::string& name, MediaDevices& lists);

// One PulseAudio source as "ffmpeg -sources pulse" prints it.
struct PulseSource {
  std::string name;  // what "-f pulse -i" takes ("auto_null.monitor")
  std::string description;  // what the user sees ("Monitor of Dummy Output")
};
std::vector<PulseSource> ParsePulseSources(std::string_view text);

// A video4linux camera: its name from sysfs and its device node.
struct V4L2Camera {
  std::string name;
  std::string device;  // "/dev/video0"
};
// Cameras under `sysfsRoot` ("/sys/class/video4linux"), by node name, one per name.
std::vector<V4L2Camera> ListV4L2Cameras(const std::string& sysfsRoot);

// Fills the lists from the Linux sources: each shown by its description,
// monitors (names ending in ".monitor") counted as system sound.
MediaDevices LinuxDevices(const std::vector<PulseSource>& sources, const std::vector<V4L2Camera>& cameras);

// What capture is given for a name the user picked: the source or device
// whose description matches, or the name itself when none does.
std::string ResolvePulseSource(const std::vector<PulseSource>& sources, const std::string& picked);
std::string ResolveCamera(const std::vector<V4L2Camera>& cameras, const std::string& picked);

// The listings themselves (each under a 5-second limit, empty on failure).
std::vector<PulseSource> ListPulseSources(const base::Context& ctx, const std::string& program = "ffmpeg");

}  // namespace korvel::recorder
