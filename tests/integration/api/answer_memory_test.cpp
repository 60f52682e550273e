// A large cloud answer under the limit costs memory while it is read, not
// after: the process is as big after the call as before it. Measured against
// the development cloud, which answers from its own process.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "api/client.h"
#include "base/memory.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/memory_measure.h"

namespace korvel::api {
namespace {

using korvel::testing::kMemoryIsMeasurable;

using korvel::testing::ResidentMB;

// `item` repeated inside `head` ... `tail` up to about `bytes`.
std::string repeated(const std::string& head, const std::string& item, const std::string& tail, size_t bytes) {
  std::string text = head;
  text.reserve(bytes + item.size() + tail.size());
  while (text.size() + item.size() + 1 + tail.size() < bytes) text += item + ",";
  text += item + tail;
  return text;
}

TEST(AnswerMemory, AThirtyMegabyteAnswerLeavesTheProcessAsBigAsBefore) {
  constexpr size_t kBytes = 30u << 20;  // under the 32 MB limit of an answer
  const char* const names[] = {"numbers", "voices", "objects"};
  // The development cloud runs in its own process: only the studio's memory is measured.
  testing::CloudDevServer cloud;
  ASSERT_TRUE(cloud.ok());
  for (const char* name : names) {
    const std::string body =
        name == std::string("numbers")
            ? repeated(R"({"user_name":"Ana","tenant_name":"Acme","extra":[)", "1", "]}", kBytes)
        : name == std::string("voices")
            ? repeated(R"({"user_name":"Ana","voices":[)", R"({"id":"v","name":"Voz","language":"es"})", "]}", kBytes)
            : repeated(R"({"user_name":"Ana","extra":[)", R"({"a":[],"b":{}})", "]}", kBytes);
    testing::CloudDevFault(cloud.url(), "/api/studio/me", 200, body);
  }
  base::KeepFreedMemoryReturnable();  // as the studio does when it starts
  Client client;
  auto login = client.Login(base::Context::Background(), cloud.url(), testing::CloudDevServer::kEmail,
                            testing::CloudDevServer::kPassword);
  ASSERT_TRUE(login.ok()) << login.error().text();
  client.Configure(login->tenant_url, login->access_token);
  base::ReturnFreedMemory();  // what setting up the answers left is not the call's

  for (const char* name : names) {
    SCOPED_TRACE(name);
    const double before = ResidentMB();
    // On a thread of its own, as a bridge worker makes the call for the page.
    std::string user;
    std::thread([&] {
      auto me = client.GetMe(base::Context::Background());
      user = me.ok() ? me->user_name : me.error().text();
    }).join();
    EXPECT_EQ(user, "Ana");
    const double grown = ResidentMB() - before;
    RecordProperty(std::string(name) + "_grown_mb", std::to_string(grown));
    std::printf("%s: %.1f MB before, %.1f MB more after\n", name, before, grown);
    if (kMemoryIsMeasurable) {
      EXPECT_LT(grown, 16) << "MB the process kept after the answer";
    }
  }
}

}  // namespace
}  // namespace korvel::api
