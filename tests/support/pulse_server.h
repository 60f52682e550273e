// A private PulseAudio server for one test, with one null sink: nothing else
// plays into it or reads its monitor, so a capture meets the source cold,
// as a user's idle desktop gives it. Children started while the server runs
// reach it through PULSE_SERVER, which the server sets for this process.
#pragma once

#include <memory>
#include <string>

#include "base/process.h"
#include "base/result.h"
#include "support/env_guard.h"
#include "support/test_support.h"

namespace korvel::testing {

class PulseServer {
 public:
  // Starts `pulseaudio` with a null sink named `sink` and waits until it
  // answers; the error says why it could not (no pulseaudio installed).
  static base::Result<std::unique_ptr<PulseServer>> Start(const std::string& sink = "korvel_test_sink");
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  const std::string& sink() const { return sink_; }
  std::string monitor() const { return sink_ + ".monitor"; }

  // A playback stream into the sink, opened once and kept, so a sound
  // written to it starts at once (no program start, no stream set-up).
  // `pcm` is signed 16-bit mono at 44100 Hz.
  base::Error Play(const std::string& pcm);

 private:
  PulseServer() = default;
  TempDir dir_;
  EnvGuard env_;
  std::string sink_;
  std::unique_ptr<base::Process> server_;
  std::unique_ptr<base::Process> player_;
};

// `seconds` of a 1 kHz tone at half scale, as Play takes it.
std::string TonePcm(double seconds);

}  // namespace korvel::testing
