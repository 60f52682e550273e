#include <gtest/gtest.h>

#include "base/context.h"
#include "base/files.h"
#include "media/probe.h"
#include "recorder/finalize.h"
#include "support/test_support.h"

using namespace korvel;
using korvel::testing::TempDir;

// A pause pressed before the capture's first frame leaves an MP4 with no track.
// Joined as it is, it makes the whole recording fail; it must be passed over.
TEST(FinalizeJoin, TracklessSegmentIsLeftOutOfTheJoin) {
  TempDir dir;
  const std::string first = dir.file("capture_seg_001.mp4");
  const std::string empty = dir.file("capture_seg_002.mp4");
  const std::string third = dir.file("capture_seg_003.mp4");
  korvel::testing::MakeTestVideo(first, 1.0, 160, 90);
  korvel::testing::RunFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-t", "0", "-c:v", "libx264", empty});
  korvel::testing::MakeTestVideo(third, 1.0, 160, 90);
  ASSERT_TRUE(recorder::isTracklessMP4(empty));
  EXPECT_FALSE(recorder::isTracklessMP4(first));
  EXPECT_FALSE(recorder::isTracklessMP4(dir.file("missing.mp4")));

  const std::vector<std::string> all = {first, empty, third};
  EXPECT_EQ(recorder::withoutTracklessSegments(all), (std::vector<std::string>{first, third}));
  const std::string out = dir.file("raw_capture.mp4");
  base::Error err = recorder::finalizeSegments(base::Context::Background(), dir.path(),
                                               recorder::withoutTracklessSegments(all), out, "capture_concat.txt");
  ASSERT_FALSE(err) << err.text();
  EXPECT_NEAR(media::ProbeVideoDuration(base::Context::Background(), out), 2.0, 0.2);
}
