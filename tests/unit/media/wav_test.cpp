/*
 * Checks how the length of a WAV is measured, using files built in memory from small helpers. The
 * measurement walks the chunks, takes the byte rate from "fmt " and divides the bytes of "data" by
 * it. Anything that prevents this gives 0 rather than an error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "media/wav.h"
#include "support/test_support.h"

namespace korvel::media {
namespace {

// RIFF sizes are little-endian: the lowest byte comes first, whatever the machine's own order.
std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// The declared size is separate from the body so that a case can make them disagree. No padding
// byte is added after an odd body; the caller must do that.
std::string chunk(const std::string& id, uint32_t declared, const std::string& body) {
  return id + le32(declared) + body;
}

// A 16-byte PCM "fmt " body: mono, 24000 Hz, 16-bit (byte rate 48000).
std::string fmtBody(uint32_t byteRate = 48000) {
  // The explicit length 4 is needed because the literals contain zero bytes, at which a plain
  // conversion would stop.
  return std::string("\x01\x00\x01\x00", 4) + le32(24000) + le32(byteRate) + std::string("\x02\x00\x10\x00", 4);
}

// The size counts the four bytes of "WAVE" and the chunks, but not "RIFF" or the size itself.
std::string riff(const std::string& chunks) { return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks; }

TEST(MeasureWavBytes, WalksChunks) {
  const std::string pcm(48000, '\x01');  // one second at 48000 bytes/s
  const struct {
    const char* name;
    std::string bytes;
    double seconds;
  } cases[] = {
      {"plain", riff(chunk("fmt ", 16, fmtBody()) + chunk("data", 48000, pcm)), 1.0},
      // "LIST" of 5 bytes is followed by one padding byte before "data".
      {"odd chunk padded",
       riff(chunk("fmt ", 16, fmtBody()) + chunk("LIST", 5, "INFOx") + std::string(1, '\0') +
            chunk("data", 24000, pcm.substr(0, 24000))),
       0.5},
      // A streamed header declares 0: the bytes present are measured.
      {"streamed size 0", riff(chunk("fmt ", 16, fmtBody()) + chunk("data", 0, pcm.substr(0, 12000))), 0.25},
      {"declared too long", riff(chunk("fmt ", 16, fmtBody()) + chunk("data", 999999, pcm.substr(0, 24000))), 0.5},
      {"later fmt wins",
       riff(chunk("fmt ", 16, fmtBody(96000)) + chunk("fmt ", 16, fmtBody(24000)) + chunk("data", 48000, pcm)), 2.0},
      {"data before fmt", riff(chunk("data", 48000, pcm) + chunk("fmt ", 16, fmtBody())), 0},
      {"fmt too small", riff(chunk("fmt ", 8, fmtBody().substr(0, 8)) + chunk("data", 48000, pcm)), 0},
      {"byte rate 0", riff(chunk("fmt ", 16, fmtBody(0)) + chunk("data", 48000, pcm)), 0},
      {"no data chunk", riff(chunk("fmt ", 16, fmtBody()) + chunk("JUNK", 40, std::string(40, 'j'))), 0},
      {"not RIFF", "RIFX" + riff(chunk("fmt ", 16, fmtBody()) + chunk("data", 48000, pcm)).substr(4), 0},
      {"chunk size runs past the end", riff(chunk("fmt ", 16, fmtBody()) + chunk("JUNK", 0xFFFFFFFF, pcm)), 0},
  };
  // For "later fmt wins", 48000 bytes at the second rate of 24000 give 2.0; the first rate would
  // give 0.5.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MeasureWavBytes(c.bytes), c.seconds) << c.name;
}

TEST(MeasureWavBytes, FortyFourBytesOrLessIsZero) {
  // A complete header with an empty data chunk is exactly 44 bytes.
  std::string header = riff(chunk("fmt ", 16, fmtBody()) + chunk("data", 0, ""));
  // 12 bytes of RIFF header, 8 + 16 for "fmt " and 8 for the header of "data".
  ASSERT_EQ(header.size(), 44u);
  EXPECT_EQ(MeasureWavBytes(header), 0);
  // The data size is still declared as 0, so the two bytes present are measured.
  EXPECT_EQ(MeasureWavBytes(header + "\x01\x02"), 2.0 / 48000);
  EXPECT_EQ(MeasureWavBytes(""), 0);
}

TEST(MeasureWavDuration, ReadsFileAndMissingIsZero) {
  testing::TempDir dir;
  std::string path = dir.file("seg_001.wav");
  testing::WriteFile(path, riff(chunk("fmt ", 16, fmtBody()) + chunk("data", 72000, std::string(72000, '\0'))));
  EXPECT_DOUBLE_EQ(MeasureWavDuration(path), 1.5);
  EXPECT_EQ(MeasureWavDuration(dir.file("missing.wav")), 0);
}

}  // namespace
}  // namespace korvel::media
