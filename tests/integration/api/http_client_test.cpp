// The HTTP client's own promises, checked against a real loopback peer: body
// limits, headers of the answer, and transport failures that say what happened.
#include <gtest/gtest.h>

#include "api/http_client.h"
#include "base/files.h"
#include "base/text.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/page_server.h"
#include "support/test_support.h"

namespace korvel::api {
namespace {

// Do tells two kinds of failure apart: an answer with a status such as 404 or 500 is still ok()
// and carries its status and text, while a lost connection, a cancelled context or a download over
// its limit comes back as an error. The body limit also acts in two ways: a body kept in memory is
// cut and marked truncated, but one bound for a file is refused. The tests change and resend the
// same HttpRequest, so a limit set for one call stays in force for the next.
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
  // The body was just found to be longer than 1000 bytes, so a limit of 100 is sure to cut it.
  logo.max_body_bytes = 100;
  auto cut = http.Do(kCtx, logo);
  ASSERT_TRUE(cut.ok()) << cut.error().text();
  EXPECT_TRUE(cut->truncated);
  EXPECT_EQ(cut->body, whole->body.substr(0, 100));

  // The error limit applies only to failed answers.
  testing::CloudDevFault(server.url(), "/api/studio/me", 500, std::string(20000, 'z'));
  HttpRequest me;
  me.url = server.url() + "/api/studio/me";
  // Of the 20000 bytes in the failed answer the first 4096 are kept.
  me.max_error_body_bytes = 4096;
  auto failed = http.Do(kCtx, me);
  ASSERT_TRUE(failed.ok()) << failed.error().text();
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(failed->body, std::string(4096, 'z'));
  // logo still has its 100-byte limit, so the body is cut again and the status alone is checked.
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
  // The page's sentence says what to do and names no address; the job line
  // gets the address and libcurl's words.
  EXPECT_EQ(r.error().text(),
            "el servidor no responde: comprueba tu conexión a internet y que el servidor esté en marcha, y vuelve a "
            "intentarlo");
  EXPECT_TRUE(base::StartsWith(r.error().detail(), "POST " + req.url + ": ")) << r.error().detail();
  EXPECT_GT(r.error().detail().size(), ("POST " + req.url + ": ").size());

  auto [ctx, cancel] = base::Context::WithCancel(kCtx);
  cancel();
  auto early = http.Do(ctx, req);
  EXPECT_TRUE(early.error().isCanceled());
}

TEST(HttpClientLoopback, DownloadsGoStraightToTheirFileOnlyWhenWhole) {
  testing::PageServer peer;
  const std::string payload(5 << 20, 'x');
  peer.Get("/file", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(payload, "application/octet-stream");
  });
  peer.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no está", "text/plain");
  });
  testing::TempDir dir;
  HttpClient http(std::chrono::seconds(20));
  HttpRequest req;
  req.url = peer.url("/file");
  req.save_to = dir.file("logo.bin");
  auto saved = http.Do(kCtx, req);
  ASSERT_TRUE(saved.ok()) << saved.error().text();
  EXPECT_EQ(saved->status, 200);
  EXPECT_TRUE(saved->body.empty());
  EXPECT_EQ(testing::ReadFileOrEmpty(req.save_to), payload);

  // Too long, or a failed answer: no file, and nothing half-written beside it.
  req.save_to = dir.file("cut.bin");
  req.max_body_bytes = 1 << 20;
  auto cut = http.Do(kCtx, req);
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error().text().find("supera el límite de 1 MB"), std::string::npos) << cut.error().text();
  req.url = peer.url("/missing");
  req.save_to = dir.file("missing.bin");
  auto missing = http.Do(kCtx, req);
  ASSERT_TRUE(missing.ok()) << missing.error().text();
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "no está");
  EXPECT_EQ(base::ListDir(dir.path()), std::vector<std::string>{"logo.bin"});
}

}  // namespace
}  // namespace korvel::api
