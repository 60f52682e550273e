// The HTTP client's own promises, checked against a real loopback peer: body
// limits, headers of the answer, and transport failures that say what happened.
#include <gtest/gtest.h>

#include "api/http_client.h"
#include "base/text.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"

namespace korvel::api {
namespace {

const base::Context kCtx = base::Context::Background();

TEST(HttpClientLoopback, BodiesAreReadUpToTheCallersLimits) {
  testing::CloudDevServer server;
  ASSERT_TRUE(server.ok());
  HttpClient http(std::chrono::seconds(20));

  HttpRequest logo;
  logo.url = server.url() + "/dev/assets/logo.png";
  auto whole = http.Do(kCtx, logo);
  ASSERT_TRUE(whole.ok()) << whole.error().text();
  EXPECT_FALSE(whole->truncated);
  ASSERT_GT(whole->body.size(), 1000u);
  logo.max_body_bytes = 100;
  auto cut = http.Do(kCtx, logo);
  ASSERT_TRUE(cut.ok()) << cut.error().text();
  EXPECT_TRUE(cut->truncated);
  EXPECT_EQ(cut->body, whole->body.substr(0, 100));

  // The error limit applies only to failed answers.
  testing::CloudDevFault(server.url(), "/api/studio/me", 500, std::string(20000, 'z'));
  HttpRequest me;
  me.url = server.url() + "/api/studio/me";
  me.max_error_body_bytes = 4096;
  auto failed = http.Do(kCtx, me);
  ASSERT_TRUE(failed.ok()) << failed.error().text();
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(failed->body, std::string(4096, 'z'));
  EXPECT_EQ(http.Do(kCtx, logo)->status, 200);  // the same client goes on working
}

TEST(HttpClientLoopback, TransportFailuresSayWhatHappened) {
  std::string gone;
  {
    testing::CloudDevServer server;
    ASSERT_TRUE(server.ok());
    gone = server.url();
  }
  HttpClient http(std::chrono::seconds(20));
  HttpRequest req;
  req.method = "POST";
  req.url = gone + "/api/studio/me";
  auto r = http.Do(kCtx, req);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::StartsWith(r.error().text(), "POST " + req.url + ": no hay conexión con el servidor"))
      << r.error().text();

  auto [ctx, cancel] = base::Context::WithCancel(kCtx);
  cancel();
  auto early = http.Do(ctx, req);
  EXPECT_TRUE(early.error().isCanceled());
}

}  // namespace
}  // namespace korvel::api
