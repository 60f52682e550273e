// recorder/track_clock.h: laying the sound and camera tracks on the screen's
// clock when a recording's segments are joined. Every capture stamps its
// packets with the wall clock (x11grab and PulseAudio do so themselves, the
// camera is told to), and FFmpeg reports the stamp of each input's first
// packet as its start. A PulseAudio source nobody was reading starts
// delivering a second or more after it is opened, differently each time, so
// each track segment is placed by its own start against the screen
// segment's: silence (or the camera's first picture) fills the gap before
// it, what came before the screen's first frame is cut, and it is padded or
// cut to the screen segment's length. The joined track then runs sample for
// sample with the joined screen, which a render reads end to end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::recorder {

// The wall clock (seconds since 1970) of the first packet of a capture's
// input, read from FFmpeg's description of it ("Duration: N/A, start:
// 1799069824.090360, ..."); none when the output does not hold it yet.
std::optional<double> CaptureStartTime(const std::string& ffmpegOutput);

// The number in a segment file's name ("mic_seg_002.m4a" → 2); 0 when none.
int SegmentNumber(const std::string& path);

// A screen segment as the join sees it.
struct ScreenSpan {
  int number = 0;
  std::optional<double> start;  // wall clock of its first frame
  double duration_sec = 0;  // as the joined capture holds it
};

// A segment of another source; `start` is where its first sample lies.
struct TrackSegment {
  std::string path;
  std::optional<double> start;
};

// How far a sound segment's time stamps run ahead of its samples, in
// seconds: a cold PulseAudio source stamps its first packets early and
// catches up within a second, so the samples, which run at the source's
// true rate, began that much after the first packet's stamp.
double StampLeadSec(uint64_t stampedTicks, uint64_t packets, uint32_t timescale, int samplesPerPacket = 1024);

// One stretch of a joined track: the segment laid `offset_sec` after the
// screen segment's first frame (negative: it began before), made
// `duration_sec` long; no path means silence (or black) for the stretch.
struct TrackPiece {
  std::string path;
  double offset_sec = 0;
  double duration_sec = 0;
};

// One piece per screen segment, in order: the track segment of the same
// number, placed by the two starts (at the screen's start when either is
// unknown), or a gap when the source recorded nothing in that stretch.
std::vector<TrackPiece> LayOnScreenClock(const std::vector<ScreenSpan>& screen, const std::vector<TrackSegment>& track);

// An AAC encoder's first 1024 samples are its start-up (priming); the
// fragmented sound segments carry no edit list telling a reader to skip
// them, so a segment's sound is read that much late.
inline constexpr double kAacPrimingSec = 1024.0 / 44100;

// How a sound track is encoded: the recording's own settings per source.
struct SoundTrackFormat {
  int channels = 1;
  std::string bitrate = "128k";
};
inline const SoundTrackFormat kMicTrackFormat{1, "128k"};
inline const SoundTrackFormat kSystemTrackFormat{2, "160k"};

// The FFmpeg arguments that join sound pieces into one AAC track at 44100 Hz:
// each piece's samples end to end, shifted by its offset, padded or cut to
// its length (to the sample).
std::vector<std::string> SoundTrackJoinArgs(const std::vector<TrackPiece>& pieces, const SoundTrackFormat& format,
                                            const std::string& output);

// The same for the camera: 30 frames per second, the first picture held
// over a late start, the last over a short end, black (of `width`×`height`)
// for a stretch with no camera segment; encoded as the camera is recorded.
std::vector<std::string> WebcamTrackJoinArgs(const std::vector<TrackPiece>& pieces, int width, int height,
                                             const std::string& output);

}  // namespace korvel::recorder
