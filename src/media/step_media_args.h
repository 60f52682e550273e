// media/step_media_args.h: the FFmpeg command lines behind the script editor's
// view of one step: a strip of thumbnails of its picture in one image, a
// voice clip turned into WAV to draw its waveform, and the microphone recorded
// into a step's voice clip. Pure: the callers run them.
#pragma once

#include <string>
#include <vector>

namespace korvel::media {

// The strip's bounds: at least one picture; more than a step card holds is noise.
inline constexpr int kMinStripFrames = 1, kMaxStripFrames = 24;
inline constexpr int kMinStripFrameWidth = 32, kMaxStripFrameWidth = 480;
// The shortest stretch a strip is taken from (one frame at 30 fps).
inline constexpr double kMinStripSeconds = 1.0 / 30.0;

// One JPEG of `frames` pictures side by side, each `frameWidth` wide (height
// by the video's shape, even), taken evenly over [startSec, endSec) of
// `video`: the first at the start, the others one stretch apart. Frames and
// width are clamped to the bounds above; a range shorter than
// kMinStripSeconds (or reversed) is read as that long from its start.
std::vector<std::string> ThumbnailStripArgs(const std::string& video, double startSec, double endSec, int frames,
                                            int frameWidth, const std::string& out);

// Any clip FFmpeg reads as 16-bit mono WAV at `sampleRate`: enough to draw.
std::vector<std::string> WaveformWavArgs(const std::string& clip, int sampleRate, const std::string& out);

// The sound format of a recorded voice: the narration clips' own (24000 Hz mono).
inline constexpr int kVoiceSampleRate = 24000;

// The PulseAudio `source` recorded into a 16-bit mono WAV at kVoiceSampleRate
// until FFmpeg is asked to quit ("q" on its input). Each packet is written
// as it comes, so the file grows from the first sound the source gives.
std::vector<std::string> VoiceRecordingArgs(const std::string& source, const std::string& out);

}  // namespace korvel::media
