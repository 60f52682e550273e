// What the import reads from FFprobe's answer, and when it changes a file.
#include <gtest/gtest.h>

#include "media/texts.h"
#include "media/video_check.h"

namespace korvel::media {
namespace {

TEST(VideoCheck, StreamFactsAndWhatTheImportMakesOfThem) {
  const struct {
    const char* json;
    bool variable, early;
    int rate;
  } cases[] = {
      // An NTSC rate is constant; a phone's 30-then-10 is not.
      {R"({"streams":[{"codec_type":"video","width":1920,"height":1080,"r_frame_rate":"30000/1001",
          "avg_frame_rate":"30000/1001","duration":"6.006"},{"codec_type":"audio","duration":"6.016"}],
          "format":{"duration":"6.016"}})",
       false, false, 30},
      {R"({"streams":[{"codec_type":"video","width":160,"height":90,"r_frame_rate":"30/1","avg_frame_rate":"1200/59",
          "duration":"5.9"},{"codec_type":"audio","duration":"6.0"}],"format":{"duration":"6.0"}})",
       true, true, 30},
      // The container says 6 s, the picture 4.1: the end has no picture.
      {R"({"streams":[{"codec_type":"video","width":160,"height":90,"r_frame_rate":"25/1","avg_frame_rate":"25/1",
          "duration":"4.1"}],"format":{"duration":"6.0"}})",
       false, true, 25},
      // A stream that gives no length (Matroska) is never "early"; a base rate of 90000 is kept at 60.
      {R"({"streams":[{"codec_type":"video","width":160,"height":90,"r_frame_rate":"90000/1","avg_frame_rate":"0/0",
          "duration":"N/A"}],"format":{"duration":"3.0"}})",
       false, false, 60},
  };
  for (const auto& c : cases) {
    const VideoFacts f = ParseStreamFacts(c.json);
    EXPECT_TRUE(f.has_video) << c.json;
    EXPECT_EQ(f.variableRate(), c.variable) << c.json;
    EXPECT_EQ(f.pictureEndsEarly(), c.early) << c.json;
    EXPECT_EQ(f.constantRate(), c.rate) << c.json;
  }
  EXPECT_FALSE(ParseStreamFacts("not json").has_video);
  EXPECT_FALSE(ParseStreamFacts(R"({"streams":[{"codec_type":"audio","duration":"3"}]})").has_video);
}

TEST(VideoCheck, AFullReadThatMetTheEndOfTheFileEarlyIsACutFile) {
  EXPECT_FALSE(FullReadProblem(false, ""));
  EXPECT_EQ(FullReadProblem(false, "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x1] stream 1, offset 0x168ff: partial file\n").text(),
            kErrVideoCutShort);
  EXPECT_EQ(FullReadProblem(true, "moov atom not found\nx.mp4: Invalid data found when processing input\n").text(),
            kErrNotAVideo);
}

}  // namespace
}  // namespace korvel::media
