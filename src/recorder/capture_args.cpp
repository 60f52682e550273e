#include "recorder/capture_args.h"

#include <fmt/format.h>

namespace korvel::recorder {
namespace {

// The screen is encoded alike on both systems: fast preset at high quality,
// a key frame every two seconds.
Args screenEncoderArgs(int fps, const std::string& out) {
  return {"-c:v",     "libx264", "-preset",   "veryfast",   "-crf", "14", "-g", std::to_string(fps * 2),
          "-pix_fmt", "yuv420p", "-movflags", "+faststart", out};
}

// The webcam is always 30 frames per second, whatever the screen's rate.
Args webcamEncoderArgs(const std::string& out) {
  return {"-r", "30",       "-c:v",    "libx264",   "-preset",    "veryfast", "-crf",
          "20", "-pix_fmt", "yuv420p", "-movflags", "+faststart", out};
}

Args micEncoderArgs(const std::string& out) { return {"-c:a", "aac", "-ar", "44100", "-ac", "1", "-b:a", "128k", out}; }
Args systemEncoderArgs(const std::string& out) {
  return {"-c:a", "aac", "-ar", "44100", "-ac", "2", "-b:a", "160k", out};
}

// Linux segments are written so that a studio or FFmpeg that dies leaves a
// playable file up to the last second written: fragmented MP4 (the header
// first, then one self-contained fragment per key frame, each flushed to
// disk at once). Stopping remuxes them into ordinary files. FFmpeg describes
// its input once (the description holds the wall clock of the first packet,
// which lays the tracks on one clock at the join) and then speaks only on
// errors; each line carries its level, so the cause of a capture that dies
// is told from the description.
const Args kQuietFFmpeg = {"-hide_banner", "-nostats", "-loglevel", "level+info"};
const Args kFragmentedVideo = {"-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-flush_packets", "1"};
const Args kFragmentedAudio = {
    "-movflags", "+empty_moov+default_base_moof", "-frag_duration", "1000000", "-flush_packets", "1"};

// A key frame every second: a fragment ends at each. "zerolatency" stops the
// encoder holding frames back (look-ahead, frame threads): killed 7 s in, a
// capture kept 5.0 s without it and 6.0 s with it.
Args crashSafeScreenEncoderArgs(int fps, const std::string& out) {
  Args a = {"-c:v", "libx264", "-preset", "veryfast",          "-tune",    "zerolatency",
            "-crf", "14",      "-g",      std::to_string(fps), "-pix_fmt", "yuv420p"};
  a.insert(a.end(), kFragmentedVideo.begin(), kFragmentedVideo.end());
  a.push_back(out);
  return a;
}

Args crashSafeWebcamEncoderArgs(const std::string& out) {
  Args a = {"-r",          "30",   "-c:v", "libx264", "-preset", "veryfast", "-tune",
            "zerolatency", "-crf", "20",   "-g",      "30",      "-pix_fmt", "yuv420p"};
  a.insert(a.end(), kFragmentedVideo.begin(), kFragmentedVideo.end());
  a.push_back(out);
  return a;
}

// The audio encoders' arguments with the fragmented form before the output.
Args crashSafeAudio(Args encoder) {
  encoder.insert(encoder.end() - 1, kFragmentedAudio.begin(), kFragmentedAudio.end());
  return encoder;
}

Args concat(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

std::string SegmentFileName(const std::string& stem, int n, const std::string& ext) {
  return fmt::format("{}_{:03d}{}", stem, n, ext);
}

Args WindowsScreenArgs(int fps, bool hideMouse, const std::optional<WindowBounds>& bounds, const std::string& out) {
  std::string opts = fmt::format("framerate={}:draw_mouse={}", fps, hideMouse ? 0 : 1);
  if (bounds) {
    opts += fmt::format(":offset_x={}:offset_y={}:video_size={}x{}", bounds->X, bounds->Y, bounds->W, bounds->H);
  }
  std::string graph = fmt::format("ddagrab={},hwdownload,format=bgra,format=yuv420p", opts);
  return concat({"-y", "-filter_complex", graph}, screenEncoderArgs(fps, out));
}

Args WindowsWebcamArgs(const std::string& camera, const std::string& out) {
  return concat({"-y", "-f", "dshow", "-i", "video=" + camera}, webcamEncoderArgs(out));
}

Args WindowsMicArgs(const std::string& device, const std::string& out) {
  return concat({"-y", "-f", "dshow", "-i", "audio=" + device}, micEncoderArgs(out));
}

Args WindowsSystemAudioArgs(const std::string& device, const std::string& out) {
  return concat({"-y", "-f", "dshow", "-i", "audio=" + device}, systemEncoderArgs(out));
}

Args LinuxScreenArgs(const std::string& screen, int fps, bool hideMouse, const std::optional<WindowBounds>& bounds,
                     const std::string& out) {
  Args a = concat(kQuietFFmpeg,
                  {"-y", "-f", "x11grab", "-framerate", std::to_string(fps), "-draw_mouse", hideMouse ? "0" : "1"});
  std::string input = screen;
  if (bounds) {
    a.insert(a.end(), {"-video_size", fmt::format("{}x{}", bounds->W, bounds->H)});
    input += fmt::format("+{},{}", bounds->X, bounds->Y);
  }
  // FFmpeg otherwise holds back output until it has read 5 MB of input to
  // size it up: over a second for a small window, and a segment paused
  // sooner would come out empty and break the join.
  a.insert(a.end(), {"-probesize", "32", "-i", input});
  return concat(std::move(a), crashSafeScreenEncoderArgs(fps, out));
}

Args LinuxWebcamArgs(const std::string& camera, const std::string& out) {
  // A camera stamps its frames with the kernel's monotonic clock; the screen
  // and the sound sources stamp theirs with the wall clock, and so must it.
  return concat(concat(kQuietFFmpeg, {"-y", "-f", "v4l2", "-use_wallclock_as_timestamps", "1", "-i", camera}),
                crashSafeWebcamEncoderArgs(out));
}

Args LinuxMicArgs(const std::string& source, const std::string& out) {
  return concat(concat(kQuietFFmpeg, {"-y", "-f", "pulse", "-i", source}), crashSafeAudio(micEncoderArgs(out)));
}

Args LinuxSystemAudioArgs(const std::string& source, const std::string& out) {
  return concat(concat(kQuietFFmpeg, {"-y", "-f", "pulse", "-i", source}), crashSafeAudio(systemEncoderArgs(out)));
}

}  // namespace korvel::recorder
