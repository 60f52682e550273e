/*
 * Prints DetectFFmpeg's answer in brackets, so an empty one still shows.
 */
#include <cstdio>

#include "media/ffmpeg.h"

int main() {
  std::printf("located=[%s]\n", korvel::media::DetectFFmpeg().c_str());
  return 0;
}
