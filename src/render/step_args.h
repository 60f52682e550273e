// render/step_args.h: the FFmpeg command lines of a render that are not brand
// cards: one step clip, the concat list line and the join. Pure, so each
// argument can be checked exactly.
//
// Each frame is encoded once: a step clip already carries the watermark and
// the step's own burned caption. A step's sound is made apart (PCM of exactly
// the picture's frame time), so the sounds can be joined and encoded once,
// while the pictures are still being made; the join then copies both. No
// second picture encode, and no AAC start-up silence at each join.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/audio_mix.h"
#include "render/effect_config.h"
#include "render/highlight.h"
#include "render/step_edits.h"

namespace korvel::render {

// Everything one step clip's command line depends on. Empty paths mean the
// input is absent.
struct StepClipPlan {
  std::string raw_video;
  double start_sec = 0;  // in the recording
  double picture_sec = 0;  // stretch of the recording, at least kMinPictureSec
  double output_sec = 0;  // picture plus held frame
  double freeze_sec = 0;
  std::string voice;  // only when the file exists
  std::string webcam;  // only when the bubble is used
  WebcamConfig webcam_config;
  bool multitrack = false;
  std::string mic;  // only with multitrack
  std::string system;  // only with multitrack
  AudioMixConfig mix;
  MicCleanup mic_cleanup;  // the microphone's noise reduction and loudness gain
  // The step's edits: frames of its picture left out (render/step_edits.h),
  // and the solid boxes drawn over it ("" when none).
  std::vector<FrameCut> cuts;
  std::string redaction_filter;
  std::string zoom_filter;  // "" when the step has no zoom focus
  // The outline around the step's marked area, drawn before the zoom.
  std::optional<HighlightRing> highlight;
  // The even frame a recording of odd width or height is cropped to (0 when
  // both are even): libx264 cannot encode 4:2:0 pictures of odd size, and the
  // brand cards are made at the even size.
  int even_crop_width = 0;
  int even_crop_height = 0;
  std::string watermark_logo;  // "" without watermark
  int frame_width = 1920;  // even; sizes the watermark
  BrandKitOptions brand_kit;
  std::string subtitles_path;  // this step's own burn file (cue from 0 s); "" when nothing is burned
  std::string caption;  // the burned caption's text; "" when nothing is burned
  std::string clip_path;  // the picture
  std::string sound_path;  // the sound (WAV)
  // What the input log draws (render/input_overlay.h, render/cursor_track.h),
  // each "" or empty when not drawn: the click ripples on the recording's
  // picture, the cursor (one file per picture of the pointer and the
  // `sendcmd` script that moves them), both before the outline and the zoom
  // so the zoom carries them, and the keycaps on the finished frame.
  std::string ripples_path;
  std::vector<std::string> cursor_pictures;
  std::string cursor_commands;
  double cursor_scale = 1.0;
  std::string cursor_suffix;  // the step's own, in the script's and the chain's names ("_3")
  std::string keycaps_path;
};

// The step's picture, without sound, as a clip of its own (a run of one step,
// render/picture_run.h).
std::vector<std::string> StepClipArgs(const StepClipPlan& plan);
// The step's sound: the voice, the mix or silence, cut to the picture's frames.
std::vector<std::string> StepSoundArgs(const StepClipPlan& plan);

// Frames a picture of `sec` seconds (as printed, "%.3f") has at 30 fps: FFmpeg
// keeps every frame that starts before the end.
int FrameCount(double sec);
// The length of those frames: a clip's sound is cut to it, so picture and
// sound stay together over any number of joins.
double FrameTime(double sec);

// The picture encoding of every tutorial clip ("-c:v" to the time scale).
std::vector<std::string> ClipPictureEncodingArgs();
// The sound of every clip before the join: PCM, 24000 Hz, one channel.
std::vector<std::string> ClipSoundArgs();

// Joins the sounds listed in `soundList` into one AAC track (24000 Hz, mono,
// 128k): the only sound encode of a render. A filter (the loudness
// normalisation, render/loudness.h) goes over the joined sound.
std::vector<std::string> SoundJoinArgs(const std::string& soundList, const std::string& output,
                                       const std::string& filter = "");
// Joins the pictures listed in `pictureList` and puts the joined `sound` beside
// them, both copied, ready for progressive playback. A sound language (ISO
// 639-2, "eng") tags the sound track; without one it stays undetermined. An
// FFmpeg metadata file (render/chapters.h) gives the video its chapters.
std::vector<std::string> JoinArgs(const std::string& pictureList, const std::string& sound, const std::string& output,
                                  const std::string& soundLanguage = "", const std::string& chapters = "");

// subtitles='<path>' with the path made safe. The path names a burn file
// (render/burn_captions.h), which carries the house style itself.
// Windows backslashes become slashes; elsewhere a backslash is part of a
// folder's name and is escaped like any other character.
std::string SubtitlesFilter(const std::string& subtitlesPath);

// One line of the concat list: file '<path>' in the demuxer's quoting.
// Backslashes become slashes only on Windows, where they separate folders;
// elsewhere they are part of a folder's name and stay.
std::string ConcatLine(const std::string& clipPath);
// The concat list: the lines joined by single line feeds, none after the last.
std::string ConcatListText(const std::vector<std::string>& lines);

}  // namespace korvel::render
