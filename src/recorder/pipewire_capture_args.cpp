#include "recorder/pipewire_capture_args.h"

#include <fmt/format.h>

#include "base/text.h"

namespace korvel::recorder {

std::vector<std::string> PipewireScreenArgs(int fd, uint32_t node, int fps, const std::string& out,
                                            const std::string& still) {
  const std::string rate = fmt::format("video/x-raw,framerate={}/1", fps);
  const std::vector<std::string> cast = {"pipewiresrc",
                                         fmt::format("fd={}", fd),
                                         fmt::format("path={}", node),
                                         "do-timestamp=true",
                                         "keepalive-time=100",
                                         "!",
                                         "videorate",
                                         "!",
                                         rate,
                                         "!",
                                         "videoconvert",
                                         "!",
                                         "video/x-raw,format=I420",
                                         "!"};
  const std::vector<std::string> encode = {"x264enc",
                                           "speed-preset=veryfast",
                                           "pass=qual",
                                           "quantizer=14",
                                           fmt::format("key-int-max={}", fps * 2),
                                           "!",
                                           "h264parse",
                                           "!",
                                           "mp4mux",
                                           "fragment-duration=1000",
                                           "streamable=true",
                                           "!",
                                           "filesink",
                                           "buffer-mode=unbuffered",
                                           "location=" + out};
  std::vector<std::string> args = {"-e"};
  if (still.empty()) {
    args.insert(args.end(), cast.begin(), cast.end());
    args.insert(args.end(), encode.begin(), encode.end());
    return args;
  }
  // The compositor runs at the cast's rate, all in I420 (a conversion inside
  // it costs a core at 1280x720), and draws the cast (the upper layer) over
  // the picture. Once the cast has ended its last frame stays on top, so the
  // picture never comes back at the end; the output starts with the first
  // picture, never a frame of the empty background. The picture is read and
  // decoded again for every frame, at the clock's pace, by a source of its
  // own, so that the interrupt's end of stream reaches it (a slower picture
  // rate made the segment run on past its end).
  args.insert(args.end(), {"compositor", "name=mix", "sink_0::zorder=0", "sink_1::zorder=1",
                           "sink_1::repeat-after-eos=true", "start-time-selection=first", "background=black", "!",
                           fmt::format("video/x-raw,format=I420,framerate={}/1", fps), "!"});
  args.insert(args.end(), encode.begin(), encode.end());
  // multifilesrc reads its location as a printf pattern (for numbered files).
  args.insert(args.end(), {"multifilesrc", "location=" + base::ReplaceAll(still, "%", "%%"), "loop=true",
                           fmt::format("caps=image/png,framerate={}/1", fps), "!", "pngdec", "!", "videoconvert", "!",
                           "video/x-raw,format=I420", "!", "identity", "sync=true", "!", "mix.sink_0"});
  args.insert(args.end(), cast.begin(), cast.end());
  args.push_back("mix.sink_1");
  return args;
}

std::vector<std::string> SegmentLastFrameArgs(const std::string& segment, const std::string& png) {
  return {"-hide_banner", "-y", "-sseof", "-0.3", "-i", segment, "-an", "-update", "1", png};
}

}  // namespace korvel::recorder
