// A bound method that answers a large record (a cloud account with thousands
// of voices, say) costs the bridge memory while the answer is written, not
// after: the studio is as big after the call as before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/memory.h"
#include "platform/bridge_server.h"
#include "support/memory_measure.h"
#include "support/platform_bridge_client.h"

namespace korvel::platform {
namespace {

using base::Json;

using korvel::testing::kMemoryIsMeasurable;

using korvel::testing::ResidentMB;

TEST(BridgeMemory, AThirtyMegabyteAnswerLeavesTheStudioAsBigAsBefore) {
  base::KeepFreedMemoryReturnable();  // as the studio does when it starts
  BridgeConfig config;
  // About 30 MB of JSON: 880,000 small voice records.
  config.methods = {{"GetAccountInfo", [](const Json&) -> base::Result<Json> {
                       Json voices = Json::array();
                       for (int i = 0; i < 880000; ++i)
                         voices.push_back({{"id", "v"}, {"name", "Voz"}, {"lang", "es"}});
                       return Json{{"user_name", "Ana"}, {"voices", std::move(voices)}};
                     }}};
  BridgeServer server(std::move(config));
  auto launch = server.Start();
  ASSERT_TRUE(launch.ok()) << launch.error().text();
  testing::BridgeClient bridge(launch.value());
  ASSERT_TRUE(bridge.Launch());

  const double before = ResidentMB();
  size_t received = 0;
  {
    // The page's side reads the answer without keeping it.
    httplib::Client client = bridge.client();
    client.set_read_timeout(120, 0);  // a sanitizer build takes a while to build the answer
    httplib::Request req;
    req.method = "POST";
    req.path = "/bridge/call/GetAccountInfo";
    req.headers = bridge.headers();
    req.headers.emplace("Origin", bridge.origin);
    req.body = "[]";
    req.headers.emplace("Accept-Encoding", "identity");
    req.content_receiver = [&](const char*, size_t len, uint64_t, uint64_t) {
      received += len;
      return true;
    };
    auto res = client.send(req);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
  }
  const double grown = ResidentMB() - before;
  EXPECT_GT(received, 25u << 20);
  RecordProperty("grown_mb", std::to_string(grown));
  std::printf("%.1f MB before, %.1f MB more after a %.1f MB answer\n", before, grown, received / 1048576.0);
  if (kMemoryIsMeasurable) {
    EXPECT_LT(grown, 16) << "MB the studio kept after the answer";
  }
}

}  // namespace
}  // namespace korvel::platform
