/*
 * Runs a pulseaudio with one null sink on a socket in a temporary folder, and a pacat kept open on
 * that sink so that Play only writes to a pipe. Start depends on its order: PULSE_SERVER is set
 * before the pactl probes and pacat run, and pacat starts once the sink is listed. TonePcm makes
 * samples in the format pacat is told to expect.
 */
#include "support/pulse_server.h"

#include <cmath>
#include <cstdint>

#include "base/files.h"

namespace korvel::testing {

base::Result<std::unique_ptr<PulseServer>> PulseServer::Start(const std::string& sink) {
  std::unique_ptr<PulseServer> s(new PulseServer());
  s->sink_ = sink;
  const std::string socket = base::JoinPath(s->dir_.path(), "native");
  base::ProcessOptions o;
  // Its cookie and runtime files stay in the test's folder.
  o.extra_env = {"HOME=" + s->dir_.path(), "PULSE_RUNTIME_PATH=" + s->dir_.path(), "XDG_RUNTIME_DIR=" + s->dir_.path()};
  auto started = base::Process::Start(
      base::Context::Background(), "pulseaudio",
      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm", "-L",
       "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L", "module-null-sink sink_name=" + sink},
      o);
  if (!started.ok()) return started.error();
  s->server_ = std::move(started.value());
  s->env_.set("PULSE_SERVER", "unix:" + socket);
  const bool up = Eventually([&] {
    // A server that has died ends the wait at once instead of using up the limit, so the check
    // below asks again which of the two happened.
    return s->server_->Exited() ||
           base::RunCombined(base::Context::Background(), "pactl", {"list", "short", "sinks"}).value().find(sink) !=
               std::string::npos;
  });
  if (!up || s->server_->Exited()) return base::Error("pulseaudio did not start: " + s->server_->Output());

  base::ProcessOptions p;
  p.stdin_pipe = true;
  auto player = base::Process::Start(base::Context::Background(), "pacat",
                                     {"--playback", "--device=" + sink, "--format=s16le", "--rate=44100",
                                      "--channels=1", "--latency-msec=10", "--process-time-msec=5"},
                                     p);
  if (!player.ok()) return player.error();
  s->player_ = std::move(player.value());
  return s;
}

PulseServer::~PulseServer() {
  if (player_) player_->Kill();
  if (server_) server_->Kill();
}

base::Error PulseServer::Play(const std::string& pcm) { return player_->WriteStdin(pcm); }

std::string TonePcm(double seconds) {
  const int n = static_cast<int>(seconds * 44100);
  std::string pcm(static_cast<size_t>(n) * 2, '\0');
  for (int i = 0; i < n; ++i) {
    // The value is cut to a whole number and stored low byte first: sample 11, near the crest, is
    // 15999 or 0x3e7f, kept as 7f 3e.
    const auto v = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 1000 * i / 44100.0));
    pcm[static_cast<size_t>(i) * 2] = static_cast<char>(v & 0xff);
    pcm[static_cast<size_t>(i) * 2 + 1] = static_cast<char>((v >> 8) & 0xff);
  }
  return pcm;
}

}  // namespace korvel::testing
