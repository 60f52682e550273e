// The development cloud's stand-ins of the two public translation services
// answer in the shapes the dubbing code reads.
#include <gtest/gtest.h>

#include "api/http_client.h"
#include "base/json.h"
#include "support/cloud_dev_server.h"

namespace korvel::api {
namespace {

TEST(TranslationStandIns, WebEndpointKeepsTheBlockMarkersAndSplitsSentences) {
  testing::CloudDevServer server;
  ASSERT_TRUE(server.ok());
  HttpClient http(std::chrono::seconds(20));
  HttpRequest req;
  req.method = "POST";
  req.url = server.url() + "/translate_a/single?client=gtx&sl=es&tl=pt&dt=t";
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
  // The text holds line breaks and an accent, so it must be escaped to survive as one form field.
  // The two markers stand around an empty block, making three blocks in all.
  req.body = "q=" + QueryEscape("Título\n@@@KRVSEP@@@\n\n@@@KRVSEP@@@\nAbre KRVTERM0X");
  auto r = http.Do(base::Context::Background(), req);
  ASSERT_TRUE(r.ok()) << r.error().text();
  auto j = base::ParseJson(r->body);
  // The && order matters: element 0 is looked at only once the root is known to be an array.
  ASSERT_TRUE(j.ok() && j->is_array() && (*j)[0].is_array()) << r->body;
  std::string joined;
  // Each entry holds its translated piece first, and joining the pieces in order must give back
  // the whole text.
  for (const auto& entry : (*j)[0]) joined += entry[0].get<std::string>();
  // Two blocks get a tag; the empty one, the markers and the line breaks come back as they were
  // sent. More than one entry means a reader that takes just the first would lose text.
  EXPECT_EQ(joined, "[pt] Título\n@@@KRVSEP@@@\n\n@@@KRVSEP@@@\n[pt] Abre KRVTERM0X");
  EXPECT_GT((*j)[0].size(), 1u);
}

TEST(TranslationStandIns, MemoryServiceAnswersStatusAndText) {
  testing::CloudDevServer server;
  ASSERT_TRUE(server.ok());
  HttpClient http(std::chrono::seconds(20));
  HttpRequest req;
  // The target is the part after the bar, and it comes back as the tag in the translated text.
  req.url = server.url() + "/get?q=" + QueryEscape("Hola mundo") + "&langpair=es|zh-CN";
  auto r = http.Do(base::Context::Background(), req);
  ASSERT_TRUE(r.ok()) << r.error().text();
  auto j = base::ParseJson(r->body);
  ASSERT_TRUE(j.ok()) << r->body;
  EXPECT_EQ((*j)["responseStatus"], 200);
  EXPECT_EQ((*j)["responseData"]["translatedText"], "[zh-CN] Hola mundo");
}

}  // namespace
}  // namespace korvel::api
