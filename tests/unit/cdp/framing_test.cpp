#include <gtest/gtest.h>

#include "cdp/framing.h"

namespace korvel::cdp {
namespace {

using namespace std::string_literals;

TEST(FrameSplitter, CutsMessagesAtNulWhereverReadsEnd) {
  const struct {
    std::vector<std::string> reads;
    std::vector<std::string> messages;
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

}  // namespace
}  // namespace korvel::cdp
