/*
 * Round-trips the project-list index through EncodeListIndex and DecodeListIndex and compares the
 * maps by value. Both tests start from the same two-project sample, one filled and one with
 * nothing read. Decoding needs the projects folder the text was encoded for, and a text that fails
 * any check yields an empty map, not a partial one.
 */
#include "app/list_index.h"

#include <gtest/gtest.h>

namespace korvel::app {
namespace {

const std::string kFolder = "/home/ana/Videos/KORVEL Studio";

PartsByName sample() {
  ReadParts full;
  full.folder = FileStamp{1736841600123456789, 4096, 77};
  // Tab, backslash and newline inside a name must come back unchanged, and so must those in the
  // title below.
  full.entries = {{"raw_capture.mp4", 8}, {"audio", 4}, {"raro\tnombre\\con\nsaltos", 10}};
  full.events = FileStamp{1, 52, 78};
  full.clicks_count = 41;
  full.script = FileStamp{2, 900, 79};
  full.title = "Tutorial\tcon\\ tabulador\ny salto";
  full.audio = FileStamp{3, 4096, 80};
  full.has_audio = true;
  full.guide_files = {true, false};
  ReadParts bare;  // nothing read: no stamps, no entries
  return {{"20250114-093000", full}, {"Demo", bare}};
}

TEST(ListIndex, EverythingReadComesBackWhateverTheNamesAndTitlesHold) {
  EXPECT_EQ(DecodeListIndex(EncodeListIndex(kFolder, sample()), kFolder), sample());
  EXPECT_TRUE(DecodeListIndex(EncodeListIndex(kFolder, {}), kFolder).empty());
}

TEST(ListIndex, AnIndexThatIsNotWholeIsIgnoredAsAWhole) {
  const std::string good = EncodeListIndex(kFolder, sample());
  std::string flipped = good;
  // Flipping one bit always changes the character and keeps the length, so the length alone cannot
  // give the damage away.
  flipped[good.size() / 2] ^= 4;
  std::string otherVersion = good;
  // The version character sits right after this prefix.
  otherVersion[std::string("korvel-list-index ").size()] = '2';
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a damaged character", flipped},
      {"cut short", good.substr(0, good.size() - 5)},
      {"another version", otherVersion},
      {"empty", ""},
      {"not an index", "{\"projects\":[]}"},
      {"of another projects folder", EncodeListIndex("/home/otra/Videos/KORVEL Studio", sample())},
  };
  for (const auto& c : cases) EXPECT_TRUE(DecodeListIndex(c.text, kFolder).empty()) << c.what;
}

}  // namespace
}  // namespace korvel::app
