// The studio program when its X screen goes away in the middle of a
// recording: the recording is finished and listed, and the studio ends with
// one line on standard error and status 1, never an abort from the thread
// that met the loss (the hotkey thread's, in the way it used to go).
#include <gmock/gmock.h>

#include <chrono>

#include "base/files.h"
#include "base/json.h"
#include "media/probe.h"
#include "studio_process.h"
#include "support/platform_bridge_client.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

namespace korvel::platform {
namespace {

using namespace std::chrono_literals;

TEST(StudioDisplayLossTest, ARecordingIsFinishedAndTheStudioEndsWithALineWhenTheScreenGoes) {
  auto xvfb = testing::XvfbServer::Start(640, 360);
  ASSERT_TRUE(xvfb.ok()) << xvfb.error().text();
  testing::TempDir home;
  StudioProcess studio(home.path(), xvfb.value()->display());
  ASSERT_FALSE(studio.WaitLaunchAddress().empty()) << (studio.proc ? studio.proc->Output() : "");
  // The window took the printed line's code privately; the test drives the
  // studio through the address its launcher got.
  const std::string launch = studio.LauncherAddress();
  ASSERT_FALSE(launch.empty()) << (studio.proc ? studio.proc->Output() : "");
  testing::BridgeClient bridge(launch);
  ASSERT_TRUE(bridge.Launch());

  base::Json opts = {{"fps", 15}};
  base::Json started = bridge.Call("StartRecording", base::Json::array({opts}));
  ASSERT_TRUE(started.contains("result")) << started.dump();
  const std::string dir = started["result"].get<std::string>();
  const std::string segment = base::JoinPath(dir, "capture_seg_001.mp4");
  // A second of picture on disk, with F9 and F10 held by their thread.
  ASSERT_TRUE(testing::Eventually([&] { return base::FileSize(segment) > 20000; }, 30s));

  xvfb.value()->Stop();
  base::Error exit = studio.proc->Wait();
  EXPECT_EQ(exit.text(), "exit status 1") << studio.proc->Output();
  const std::string out = studio.proc->Output();
  EXPECT_THAT(out, ::testing::HasSubstr("KORVEL Studio: se perdió la conexión con la pantalla " +
                                        xvfb.value()->display() + "; la grabación se guardó en " + dir));
  EXPECT_THAT(out, ::testing::Not(::testing::HasSubstr("Resource deadlock")));

  // Joined and listed: the video plays, the segments are gone.
  const std::string raw = base::JoinPath(dir, "raw_capture.mp4");
  EXPECT_GT(media::ProbeVideoDuration(base::Context::Background(), raw), 0.5);
  EXPECT_EQ(media::ProbeVideoDimensions(base::Context::Background(), raw).width, 640);
  EXPECT_FALSE(base::PathExists(segment));
}

}  // namespace
}  // namespace korvel::platform
