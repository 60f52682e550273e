// dubbing/dub_args.h: the FFmpeg command lines of the dub render: one clip per
// step (the recording's stretch with its subtitle burned in when asked), and
// its sound apart (the dubbed voice, optionally the original sound under it,
// PCM cut to the picture's frame time); the joins are the tutorial render's
// (sounds encoded once, pictures copied), so every frame is encoded once. Dub clips are joined only with each other, so unlike the
// tutorial render they carry no frame-rate or time-scale options.
#pragma once

#include <string>
#include <vector>

namespace korvel::dubbing {

struct DubClipPlan {
  std::string raw_video;
  double start_sec = 0;    // in the recording
  double picture_sec = 0;  // stretch of the recording
  double target_sec = 0;   // output length
  double freeze_sec = 0;
  double tempo = 1;
  std::string voice;  // "" without a voice clip on disk
  bool mix_original = false;
  double original_volume = 0;
  // The even frame a recording of odd width or height is cropped to (0 when
  // both are even): libx264 cannot encode 4:2:0 pictures of odd size.
  int even_crop_width = 0;
  int even_crop_height = 0;
  std::string subtitles_path;  // this step's own cue from 0 s; "" when nothing is burned
  std::string clip_path;       // the picture
  std::string sound_path;      // the sound (WAV)
};

std::string dubPictureChain(double freezeSec, int evenCropWidth = 0, int evenCropHeight = 0);
std::string dubVoiceChain(double tempo, double targetSec);
// The step's picture, without sound.
std::vector<std::string> dubClipArgs(const DubClipPlan& plan);
// The step's sound (the voice, the original under it, or silence), cut to the
// picture's frames.
std::vector<std::string> dubSoundArgs(const DubClipPlan& plan);

}  // namespace korvel::dubbing
