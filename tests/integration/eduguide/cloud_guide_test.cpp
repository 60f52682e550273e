// Generate against the development cloud: the cloud's guide when asked and
// connected, the local guide (silently) when the cloud fails or answers no steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/client.h"
#include "base/files.h"
#include "eduguide/generator.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/decoded.h"
#include "support/test_support.h"

namespace korvel::eduguide {
namespace {

// Checks which of two sources Generate takes its guide from, the cloud or the local rules. The
// fixture logs a client in to a development cloud server, writes a three-step script and prepares
// a request that asks for AI. Each test then changes one condition: a queued fault, the use_ai
// flag or an unconfigured client. The guide's source field tells which path ran, and the server's
// request log tells whether the guide route was called at all.
base::Context bg() { return base::Context::Background(); }

class CloudGuide : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud.ok());
    auto login = client->Login(bg(), cloud.url(), korvel::testing::CloudDevServer::kEmail,
                               korvel::testing::CloudDevServer::kPassword);
    ASSERT_TRUE(login.ok()) << login.error().text();
    // The address and token returned by the login are what connect this client; the offline case
    // uses a client that was given neither.
    client->Configure(login->tenant_url, login->access_token);
    korvel::testing::WriteFile(project.file("script.json"),
                               R"({"title":"Alta de clientes","description":"Cómo dar de alta",
      "tags":["CRM"],"segments":[
      {"id":1,"start_sec":0,"end_sec":2,"narration":"Abre el CRM","caption":"Abrir"},
      {"id":2,"start_sec":2,"end_sec":4,"narration":"Completa la ficha","caption":"Completar",
       "highlight_box":{"x":0.1,"y":0.2,"w":0.3,"h":0.2}},
      {"id":3,"start_sec":4,"end_sec":6,"narration":"Guarda el registro","caption":"Guardar"}]})");
    req.project_dir = project.path();
    req.use_ai = true;
    req.language = "es";
    req.audience = "clientes";
    req.question_count = 4;
    // The spaces around the name are deliberate: the finished guide must show "Ana" without them.
    req.author = " Ana ";
    // The trip through JSON means a field that toJson or the decoder dropped would also be missing
    // in the tests.
    req = korvel::testing::Decoded<GenerateRequest>(req.toJson());  // as the page sends it
  }

  korvel::testing::CloudDevServer cloud;
  std::shared_ptr<api::Client> client = std::make_shared<api::Client>();
  korvel::testing::TempDir project;
  GenerateRequest req;
};

TEST_F(CloudGuide, ConnectedAndAskedTheCloudWritesTheGuide) {
  Generator gen(client);
  std::vector<int> percents;
  auto g = gen.Generate(bg(), req, [&](const std::string&, const std::string&, int p) { percents.push_back(p); });
  ASSERT_TRUE(g.ok()) << g.error().text();
  EXPECT_EQ(g->source, "ai");
  EXPECT_EQ(g->title, "Guía: Alta de clientes");  // the cloud's text, not the local rules'
  EXPECT_EQ(g->author, "Ana");
  EXPECT_EQ(g->audience, "clientes");
  ASSERT_EQ(g->steps.size(), 3u);
  EXPECT_DOUBLE_EQ(g->steps[0].timestamp_sec, 0.9);
  EXPECT_TRUE(g->steps[1].highlight_box.has_value());
  // The project has a script but no recording, and no report falls between 30 and 95.
  EXPECT_THAT(percents, ::testing::ElementsAre(10, 30, 95, 100));

  base::Json log = korvel::testing::CloudDevRequests(cloud.url());
  // The checks in the loop run only for a matching request, so without this flag a run that never
  // called the route would pass.
  bool asked = false;
  for (const auto& r : log) {
    // The log covers the whole server, so requests to other routes are skipped.
    if (r.value("path", "") != "/api/studio/guide") continue;
    asked = true;
    const base::Json& body = r["body"];
    EXPECT_EQ(body.value("title", ""), "Alta de clientes");
    EXPECT_EQ(body.value("audience", ""), "clientes");
    EXPECT_EQ(body.value("question_count", 0), 4);
    EXPECT_EQ(body["segments"].size(), 3u);
  }
  EXPECT_TRUE(asked);
  auto stored = gen.Load(project.path());
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->source, "ai");
}

TEST_F(CloudGuide, ACloudFailureFallsBackToTheLocalGuideSilently) {
  // The failure must not reach the caller: the result is still ok, and only the source and the
  // title without its "Guía: " prefix show that the local rules wrote it.
  korvel::testing::CloudDevFault(cloud.url(), "/api/studio/guide", 500, R"({"message":"caído"})");
  Generator gen(client);
  auto g = gen.Generate(bg(), req);
  ASSERT_TRUE(g.ok()) << g.error().text();
  EXPECT_EQ(g->source, "local");
  EXPECT_EQ(g->title, "Alta de clientes");
  EXPECT_EQ(g->steps.size(), 3u);

  // An answer without steps is no guide either.
  korvel::testing::CloudDevFault(cloud.url(), "/api/studio/guide", 200, R"({"title":"Vacía","steps":[]})");
  auto empty = gen.Generate(bg(), req);
  ASSERT_TRUE(empty.ok()) << empty.error().text();
  EXPECT_EQ(empty->source, "local");
}

TEST_F(CloudGuide, NotAskedOrNotConnectedStaysLocal) {
  Generator gen(client);
  // The client is still connected here, so the flag alone keeps the guide local.
  req.use_ai = false;
  auto local = gen.Generate(bg(), req);
  ASSERT_TRUE(local.ok()) << local.error().text();
  EXPECT_EQ(local->source, "local");

  // The reverse case: AI is asked for, but this client never logged in.
  auto disconnected = std::make_shared<api::Client>();
  Generator offline(disconnected);
  req.use_ai = true;
  auto g = offline.Generate(bg(), req);
  ASSERT_TRUE(g.ok()) << g.error().text();
  EXPECT_EQ(g->source, "local");
  // Both runs share one server log, so a single pass at the end covers them.
  for (const auto& r : korvel::testing::CloudDevRequests(cloud.url())) {
    EXPECT_NE(r.value("path", ""), "/api/studio/guide");
  }
}

}  // namespace
}  // namespace korvel::eduguide
