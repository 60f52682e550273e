// The whole road against the development cloud started from the build: code
// login, account, analysis of a real proxy and click log, speech, publication.
#include <gtest/gtest.h>

#include "api/client.h"
#include "base/files.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/test_support.h"

namespace korvel::api {
namespace {

// Two end-to-end runs of a Client against a CloudDevServer that each test starts for itself. A
// login yields the token, Configure hands address and token to the client, and only then do the
// calls that need an account follow. In the first test the answers feed later steps: the account
// gives the voice and the channel, the script gives the narrations and the title. The second logs
// in with a password and stops after an analysis without clicks.
TEST(CloudFullRoad, CodeLoginMeAnalyzeSpeechPublish) {
  testing::CloudDevServer server;
  ASSERT_TRUE(server.ok());
  testing::TempDir project;
  const base::Context ctx = base::Context::Background();

  Client client;
  auto login = client.LoginWithCode(ctx, server.url(), testing::CloudDevServer::kPairingCode);
  ASSERT_TRUE(login.ok()) << login.error().text();
  EXPECT_EQ(login->tenant_url, server.url());
  client.Configure(login->tenant_url, login->access_token);
  auto me = client.GetMe(ctx);
  ASSERT_TRUE(me.ok()) << me.error().text();
  ASSERT_FALSE(me->voices.empty());

  // A 480p-style proxy (small here) and a click log with two clusters.
  std::string proxy = project.file("proxy_ai.mp4");
  testing::RunFFmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=2", "-t", "6", "-pix_fmt", "yuv420p", proxy});
  // The first two clicks lie 0.3 s and a few pixels apart, the third 2.6 s later near the bottom
  // left corner; hence the two segments expected below.
  testing::WriteFile(project.file("events.json"), R"j({"screen_width":1280,"screen_height":720,"fps":30,"events":[)j"
                                                  R"j({"t":1.2,"type":"click","x":640,"y":360,"button":"left"},)j"
                                                  R"j({"t":1.5,"type":"click","x":650,"y":365,"button":"left"},)j"
                                                  R"j({"t":4.1,"type":"click","x":10,"y":700,"button":"left"}]})j");
  AnalyzeRequest analyze;
  analyze.proxy_video_path = proxy;
  analyze.events_json_path = project.file("events.json");
  analyze.language = "es";
  analyze.tone = "didactico";
  analyze.duration_sec = 6;
  auto script = client.AnalyzeVideo(ctx, analyze);
  ASSERT_TRUE(script.ok()) << script.error().text();
  ASSERT_EQ(script->segments.size(), 2u);
  const auto& first = script->segments[0];
  const auto& second = script->segments[1];
  EXPECT_EQ(first.start_sec, 0);
  // The segments must meet exactly and cover 0 to 6 s without a gap, and the second has to begin
  // before its click at 4.1 s.
  EXPECT_EQ(first.end_sec, second.start_sec);
  EXPECT_EQ(second.end_sec, 6);
  EXPECT_LT(second.start_sec, 4.1);
  ASSERT_TRUE(first.highlight_box.has_value());
  // Boxes are in fractions of the frame: 640/1280 is 0.5 and 650/1280 about 0.508, so a centre on
  // either click passes.
  EXPECT_NEAR(first.highlight_box->x + first.highlight_box->w / 2, 0.5, 0.01);  // around the click
  ASSERT_TRUE(second.highlight_box.has_value());
  // The click at (10, 700) is about (0.008, 0.972) in fractions. A box centred there would stick
  // out on the left and below, so its edges are expected at 0 and 1 instead.
  EXPECT_EQ(second.highlight_box->x, 0);  // kept inside the frame
  EXPECT_NEAR(second.highlight_box->y + second.highlight_box->h, 1.0, 1e-9);
  EXPECT_NE(first.narration.find("Paso 1"), std::string::npos);

  std::vector<TTSSegmentInput> lines;
  for (const auto& s : script->segments) lines.push_back({s.id, s.narration});
  auto speech = client.GenerateTTS(ctx, project.path(), me->voices[0].id, "", lines);
  ASSERT_TRUE(speech.ok()) << speech.error().text();
  ASSERT_EQ(speech->clips.size(), 2u);
  EXPECT_EQ(speech->clips[1].local_path, project.file("audio/seg_002.wav"));
  EXPECT_GT(base::FileSize(speech->clips[1].local_path), 1000);

  std::string final_video = project.file("tutorial_final.mp4");
  // CopyFile returns something true on failure, so a false value here means the copy was made.
  ASSERT_FALSE(base::CopyFile(proxy, final_video));
  PublishRequest pub;
  pub.video_path = final_video;
  pub.title = script->title;
  pub.channel_account_ids = {me->social_accounts.at(0).id};
  pub.mode = "now";
  auto published = client.PublishVideo(ctx, pub);
  ASSERT_TRUE(published.ok()) << published.error().text();
  EXPECT_EQ(published->status, "published");
  ASSERT_FALSE(published->public_url.empty());
  HttpRequest fetch;
  fetch.url = published->public_url;
  auto stored = client.http().Do(ctx, fetch);
  ASSERT_TRUE(stored.ok()) << stored.error().text();
  // Compared inside EXPECT_TRUE so that a mismatch does not print whole videos.
  EXPECT_TRUE(stored->body == testing::ReadFileOrEmpty(final_video));
}

TEST(CloudFullRoad, AnalysisWithoutClicksSpacesStepsEvenlyInEnglish) {
  testing::CloudDevServer server;
  ASSERT_TRUE(server.ok());
  testing::TempDir dir;
  const base::Context ctx = base::Context::Background();
  Client client;
  auto login = client.Login(ctx, server.url(), testing::CloudDevServer::kEmail, testing::CloudDevServer::kPassword);
  ASSERT_TRUE(login.ok()) << login.error().text();
  client.Configure(server.url(), login->access_token);
  testing::WriteFile(dir.file("proxy.mp4"), "x");
  // With no events there is no click to scale, so the zero screen size must do no harm.
  testing::WriteFile(dir.file("events.json"), R"j({"screen_width":0,"screen_height":0,"fps":30,"events":[]})j");
  AnalyzeRequest req;
  req.proxy_video_path = dir.file("proxy.mp4");
  req.events_json_path = dir.file("events.json");
  req.language = "en";
  req.duration_sec = 20;
  auto script = client.AnalyzeVideo(ctx, req);
  ASSERT_TRUE(script.ok()) << script.error().text();
  ASSERT_EQ(script->segments.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // 20 s over 4 segments gives starts at 0, 5, 10 and 15, which doubles hold exactly.
    EXPECT_EQ(script->segments[i].start_sec, 5.0 * static_cast<double>(i));
    EXPECT_FALSE(script->segments[i].highlight_box.has_value());
    // rfind with position 0 matches only at the very start, so this is a prefix test.
    EXPECT_EQ(script->segments[i].narration.rfind("Step ", 0), 0u) << script->segments[i].narration;
  }
}

}  // namespace
}  // namespace korvel::api
