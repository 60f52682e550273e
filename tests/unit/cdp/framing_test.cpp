/*
 * Feeds NUL-terminated JSON texts through a splitter that holds the unfinished tail between reads,
 * and checks that encoding is its inverse. Decoding is tested apart from that, on whole texts: an
 * answer, a refusal or an event fills the message's fields, while input of another shape comes
 * back as the Ignored kind.
 */
#include <gtest/gtest.h>

#include "cdp/framing.h"

namespace korvel::cdp {
namespace {

using namespace std::string_literals;

TEST(FrameSplitter, CutsMessagesAtNulWhereverReadsEnd) {
  const struct {
    // Literals with a NUL inside need the s suffix; without it the conversion to std::string would
    // stop at the first NUL.
    std::vector<std::string> reads;
    std::vector<std::string> messages;
    // Bytes held after the last NUL. In the fourth case the tail {"me is left, so 4.
    size_t pending;
  } cases[] = {
      {{"{\"id\":1}\0"s}, {"{\"id\":1}"}, 0},
      {{"{\"id\":1}\0{\"id\":2}\0"s}, {"{\"id\":1}", "{\"id\":2}"}, 0},
      {{"{\"id\"", ":1}\0{\"i"s, "d\":2}\0"s}, {"{\"id\":1}", "{\"id\":2}"}, 0},
      {{"{\"id\":1}\0{\"me"s}, {"{\"id\":1}"}, 4},
      {{"\0\0{}\0"s}, {"{}"}, 0},  // empty frames carry nothing
      {{"", "abc"}, {}, 3},
  };
  for (const auto& c : cases) {
    // A new splitter for each case, because held bytes would join the next case's first read.
    FrameSplitter s;
    std::vector<std::string> got;
    for (const auto& r : c.reads) {
      for (auto& m : s.Feed(r)) got.push_back(m);
    }
    EXPECT_EQ(got, c.messages);
    EXPECT_EQ(s.pending(), c.pending);
  }
}

TEST(FrameSplitter, EncodedFramesSplitBack) {
  std::string wire = EncodeFrame("{\"a\":\"ñ\"}") + EncodeFrame("[]");
  EXPECT_EQ(wire, "{\"a\":\"ñ\"}\0[]\0"s);
  FrameSplitter s;
  EXPECT_EQ(s.Feed(wire), (std::vector<std::string>{"{\"a\":\"ñ\"}", "[]"}));
}

TEST(DecodeMessage, AnswersEventsAndWhatIsIgnored) {
  Message answer = DecodeMessage(R"({"id":7,"result":{"v":1},"sessionId":"S"})");
  EXPECT_EQ(answer.kind, Message::Kind::Answer);
  EXPECT_EQ(answer.id, 7);
  EXPECT_FALSE(answer.refused);
  EXPECT_EQ(answer.body, (base::Json{{"v", 1}}));
  Message refused = DecodeMessage(R"({"id":8,"error":{"message":"no"}})");
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.body["message"], "no");
  // With neither result nor error the body is an empty object.
  EXPECT_EQ(DecodeMessage(R"({"id":9})").body, base::Json::object());
  Message event = DecodeMessage(R"({"method":"Page.loadEventFired","sessionId":"S1"})");
  EXPECT_EQ(event.kind, Message::Kind::Event);
  EXPECT_EQ(event.method, "Page.loadEventFired");
  EXPECT_EQ(event.session_id, "S1");
  EXPECT_EQ(event.params, base::Json::object());

  const std::string ignored[] = {
      "",
      "[]",
      "{}",
      "{\"id\":\"7\",\"result\":{}}",
      "{\"id\":-1}",
      "{\"id\":1.5}",
      "{\"method\":5}",
      "{\"id\":1,\"result\":{\"x\":1e999}}",
      std::string(100000, '[') + std::string(100000, ']'),
      "{\"method\":\"M\",\"params\":" + std::string(300, '{'),
  };
  for (const auto& text : ignored) {
    // The label is cut to 40 characters because one input is 200000 long.
    EXPECT_EQ(DecodeMessage(text).kind, Message::Kind::Ignored) << text.substr(0, 40);
  }
}

}  // namespace
}  // namespace korvel::cdp
