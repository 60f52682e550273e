/*
 * Pins the exact FFmpeg command lines for recording screen, webcam, microphone and system audio on
 * Windows and Linux, and the names of the segment files. The argument lists are compared whole and
 * in order, because FFmpeg applies options placed before "-i" to the input and those after it to
 * the output. The two platforms differ mainly in their capture sources and in how the MP4 is laid
 * out: Windows writes one index moved to the front at the end, Linux writes fragments as it goes.
 */
#include <gtest/gtest.h>

#include "recorder/capture_args.h"

namespace korvel::recorder {
namespace {

// The frame rate drives two values, the capture rate and the key frame interval, which is two
// seconds of frames: 30 gives "-g 60" and 24 gives "-g 48". The boolean has the opposite sense of
// FFmpeg's option: false gives draw_mouse=1, true gives draw_mouse=0.
TEST(CaptureArgs, WindowsScreenAtDefaultRateAndForAWindow) {
  // ddagrab delivers frames in GPU memory, so hwdownload has to come before the conversion. It
  // hands the frames over as bgra, and only then can they become yuv420p for the encoder. The
  // filter is its own source, which is why there is no "-i". The expected list is in parentheses
  // because the macro would otherwise split it at its commas.
  EXPECT_EQ(WindowsScreenArgs(30, false, std::nullopt, "C:/p/capture_seg_001.mp4"),
            (Args{"-y", "-filter_complex", "ddagrab=framerate=30:draw_mouse=1,hwdownload,format=bgra,format=yuv420p",
                  "-c:v", "libx264", "-preset", "veryfast", "-crf", "14", "-g", "60", "-pix_fmt", "yuv420p",
                  "-movflags", "+faststart", "C:/p/capture_seg_001.mp4"}));
  // With a window, its position and size become options of the capture filter itself, so only that
  // part of the screen is grabbed. Without one these options are absent and the filter takes the
  // full output.
  EXPECT_EQ(WindowsScreenArgs(24, true, WindowBounds{100, 50, 800, 600}, "o.mp4"),
            (Args{"-y", "-filter_complex",
                  "ddagrab=framerate=24:draw_mouse=0:offset_x=100:offset_y=50:video_size=800x600,hwdownload,"
                  "format=bgra,format=yuv420p",
                  "-c:v", "libx264", "-preset", "veryfast", "-crf", "14", "-g", "48", "-pix_fmt", "yuv420p",
                  "-movflags", "+faststart", "o.mp4"}));
}

// The device name follows "video=" or "audio=" unquoted, with its spaces, accents and parentheses.
// It is one element of the argument list, so quotes would become part of the name.
TEST(CaptureArgs, WindowsAuxiliarySources) {
  EXPECT_EQ(WindowsWebcamArgs("HD Camera", "w.mp4"),
            (Args{"-y", "-f", "dshow", "-i", "video=HD Camera", "-r", "30", "-c:v", "libx264", "-preset", "veryfast",
                  "-crf", "20", "-pix_fmt", "yuv420p", "-movflags", "+faststart", "w.mp4"}));
  // The microphone is recorded in mono at 128k; system audio below keeps two channels and gets
  // 160k.
  EXPECT_EQ(WindowsMicArgs("Micrófono (USB)", "m.m4a"),
            (Args{"-y", "-f", "dshow", "-i", "audio=Micrófono (USB)", "-c:a", "aac", "-ar", "44100", "-ac", "1", "-b:a",
                  "128k", "m.m4a"}));
  EXPECT_EQ(WindowsSystemAudioArgs("Stereo Mix", "s.m4a"),
            (Args{"-y", "-f", "dshow", "-i", "audio=Stereo Mix", "-c:a", "aac", "-ar", "44100", "-ac", "2", "-b:a",
                  "160k", "s.m4a"}));
}

// Linux segments are fragmented MP4, flushed as written, with a key frame
// every second; FFmpeg describes its input (the first packet's wall clock)
// and then reports only errors, each line tagged with its level.
TEST(CaptureArgs, LinuxScreenWholeAndWindow) {
  // "-probesize 32" keeps FFmpeg from reading ahead to analyse the input, which raw screen frames
  // do not need, so capture starts sooner. "zerolatency" stops x264 from holding frames back for
  // lookahead. Both the probing and the frame rate options must stand before "-i" to affect the
  // grab. With empty_moov the header is written at the start, and frag_keyframe begins a fragment
  // at each key frame, so a recording cut short stays readable up to its last complete fragment.
  EXPECT_EQ(LinuxScreenArgs(":0", 30, false, std::nullopt, "/p/capture_seg_001.mp4"),
            (Args{"-hide_banner",
                  "-nostats",
                  "-loglevel",
                  "level+info",
                  "-y",
                  "-f",
                  "x11grab",
                  "-framerate",
                  "30",
                  "-draw_mouse",
                  "1",
                  "-probesize",
                  "32",
                  "-i",
                  ":0",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-tune",
                  "zerolatency",
                  "-crf",
                  "14",
                  "-g",
                  "30",
                  "-pix_fmt",
                  "yuv420p",
                  "-movflags",
                  "+frag_keyframe+empty_moov+default_base_moof",
                  "-flush_packets",
                  "1",
                  "/p/capture_seg_001.mp4"}));
  // The window's position is appended to the display name, ":78+100,50", while its size goes in
  // "-video_size" ahead of the input. The key frame interval follows the rate here too: 15 frames
  // per second give "-g 15", one second as in the whole-screen case.
  EXPECT_EQ(LinuxScreenArgs(":78", 15, true, WindowBounds{100, 50, 640, 360}, "o.mp4"),
            (Args{"-hide_banner",
                  "-nostats",
                  "-loglevel",
                  "level+info",
                  "-y",
                  "-f",
                  "x11grab",
                  "-framerate",
                  "15",
                  "-draw_mouse",
                  "0",
                  "-video_size",
                  "640x360",
                  "-probesize",
                  "32",
                  "-i",
                  ":78+100,50",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-tune",
                  "zerolatency",
                  "-crf",
                  "14",
                  "-g",
                  "15",
                  "-pix_fmt",
                  "yuv420p",
                  "-movflags",
                  "+frag_keyframe+empty_moov+default_base_moof",
                  "-flush_packets",
                  "1",
                  "o.mp4"}));
}

TEST(CaptureArgs, LinuxAuxiliarySources) {
  // A webcam may deliver frames at an uneven pace, so packets are stamped with the system clock as
  // they arrive, and "-r 30" on the output side then makes a constant rate. The timestamp option
  // belongs to the input and must come before "-i". At 30 frames per second "-g 30" again means
  // one key frame, and so one fragment, per second.
  EXPECT_EQ(LinuxWebcamArgs("/dev/video0", "w.mp4"), (Args{"-hide_banner",
                                                           "-nostats",
                                                           "-loglevel",
                                                           "level+info",
                                                           "-y",
                                                           "-f",
                                                           "v4l2",
                                                           "-use_wallclock_as_timestamps",
                                                           "1",
                                                           "-i",
                                                           "/dev/video0",
                                                           "-r",
                                                           "30",
                                                           "-c:v",
                                                           "libx264",
                                                           "-preset",
                                                           "veryfast",
                                                           "-tune",
                                                           "zerolatency",
                                                           "-crf",
                                                           "20",
                                                           "-g",
                                                           "30",
                                                           "-pix_fmt",
                                                           "yuv420p",
                                                           "-movflags",
                                                           "+frag_keyframe+empty_moov+default_base_moof",
                                                           "-flush_packets",
                                                           "1",
                                                           "w.mp4"}));
  // Audio has no sparse key frames to cut at, so frag_keyframe is left out and the fragments are
  // set by time instead: "-frag_duration" is in microseconds, making 1000000 one second. The
  // source is the PulseAudio name, not the description shown to the user.
  EXPECT_EQ(LinuxMicArgs("alsa_input.usb", "m.m4a"), (Args{"-hide_banner",
                                                           "-nostats",
                                                           "-loglevel",
                                                           "level+info",
                                                           "-y",
                                                           "-f",
                                                           "pulse",
                                                           "-i",
                                                           "alsa_input.usb",
                                                           "-c:a",
                                                           "aac",
                                                           "-ar",
                                                           "44100",
                                                           "-ac",
                                                           "1",
                                                           "-b:a",
                                                           "128k",
                                                           "-movflags",
                                                           "+empty_moov+default_base_moof",
                                                           "-frag_duration",
                                                           "1000000",
                                                           "-flush_packets",
                                                           "1",
                                                           "m.m4a"}));
  // System audio is read from the monitor of an output, which PulseAudio offers as an ordinary
  // source. The command therefore has the same form as the microphone's and differs only in
  // channels and bit rate.
  EXPECT_EQ(LinuxSystemAudioArgs("auto_null.monitor", "s.m4a"), (Args{"-hide_banner",
                                                                      "-nostats",
                                                                      "-loglevel",
                                                                      "level+info",
                                                                      "-y",
                                                                      "-f",
                                                                      "pulse",
                                                                      "-i",
                                                                      "auto_null.monitor",
                                                                      "-c:a",
                                                                      "aac",
                                                                      "-ar",
                                                                      "44100",
                                                                      "-ac",
                                                                      "2",
                                                                      "-b:a",
                                                                      "160k",
                                                                      "-movflags",
                                                                      "+empty_moov+default_base_moof",
                                                                      "-frag_duration",
                                                                      "1000000",
                                                                      "-flush_packets",
                                                                      "1",
                                                                      "s.m4a"}));
}

// The number is padded to at least three digits but never shortened: 12 gives "012" and 1000 keeps
// all four. From 1000 on, sorting by name no longer matches the order of the numbers, as "1000"
// sorts before "999".
TEST(CaptureArgs, SegmentNames) {
  EXPECT_EQ(SegmentFileName("capture_seg", 1, ".mp4"), "capture_seg_001.mp4");
  EXPECT_EQ(SegmentFileName("sys_seg", 12, ".m4a"), "sys_seg_012.m4a");
  EXPECT_EQ(SegmentFileName("mic_seg", 1000, ".m4a"), "mic_seg_1000.m4a");
}

}  // namespace
}  // namespace korvel::recorder
