// media/video_check.h: whether a video file the user brings is whole before
// the studio keeps it, and what it holds. The file is read to its end (a
// stream copy into nothing, quick even for long files), so a copy cut short
// is caught whether its index sits at the end (nothing plays) or at the front
// (the end has no picture); its streams are measured, so a picture that ends
// before the sound, or a frame rate that varies, can be made right at import.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/result.h"

namespace korvel::media {

struct VideoFacts {
  bool has_video = false;
  bool has_audio = false;
  int width = 0, height = 0;
  double video_sec = 0;  // the picture's own length; 0 when the file does not say
  double audio_sec = 0;
  double container_sec = 0;
  double nominal_fps = 0;  // the stream's base rate ("r_frame_rate")
  double average_fps = 0;  // frames over length ("avg_frame_rate")

  // The frame rate varies (as phones and some recorders write).
  bool variableRate() const;
  // The picture ends more than a frame and a half before the sound or the
  // length the container gives: the end would play without picture.
  bool pictureEndsEarly() const;
  // The constant rate to make it: the base rate, at most 60; 30 when unknown.
  int constantRate() const;
};

// Reads `path` to its end and measures it. An error (one Spanish sentence:
// what is wrong with the file and what to do) when it is not a readable
// video: not a media file, cut short, or without picture.
base::Result<VideoFacts> CheckVideoFile(const base::Context& ctx, const std::string& path);

// The pieces, for tests without FFmpeg.
std::vector<std::string> FullReadArgs(const std::string& path);
std::vector<std::string> StreamFactsArgs(const std::string& path);
// FFprobe's JSON answer to StreamFactsArgs; empty facts when it does not decode.
VideoFacts ParseStreamFacts(std::string_view json);
// The error for a full read that ended with `exitFailed` and printed `errors`;
// none when the file read whole.
base::Error FullReadProblem(bool exitFailed, std::string_view errors);

}  // namespace korvel::media
