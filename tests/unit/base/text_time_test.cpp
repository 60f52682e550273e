/*
 * Pins the text helpers to exact results on accented and malformed UTF-8, and the rounding and
 * time formatters to fixed values. Each test stands alone.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "base/timefmt.h"

using namespace korvel::base;

TEST(Text, UnicodeHelpers) {
  EXPECT_EQ(TrimSpace("\u00a0 hola\t\n"), "hola");
  EXPECT_EQ(TrimSpace("   "), "");
  EXPECT_EQ(ToLower("ÁRBOL Ñ"), "árbol ñ");
  EXPECT_EQ(ToUpper("configuración"), "CONFIGURACIÓN");
  EXPECT_EQ(CapitalizeFirst("édition"), "Édition");
  EXPECT_EQ(CapitalizeFirst(""), "");
  EXPECT_EQ(RuneCount("añoé"), 4u);
  EXPECT_EQ(TruncateRunes("añoé", 2), "añ");
  EXPECT_EQ(TruncateRunes("ab", 5), "ab");
  // 0xC3 opens a two-byte character that never ends, so it becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(SanitizeUtf8("a\xc3"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Fields(" a  b\u00a0c "), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(TimeFormats, RoundHalfAwayFromZero) {
  const struct { double in, out; } cases[] = {{2.345, 2.35}, {-2.345, -2.35}, {1.004, 1.0}, {3.14159, 3.14}, {0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundHundredths(c.in), c.out) << c.in;
}

TEST(TimeFormats, LocalTimeTexts) {
  // The formatters use local time, so the zone is fixed first; otherwise 09:04 would shift with
  // the machine's zone.
  setenv("TZ", "UTC", 1);
  tzset();
  auto t = WallClock::from_time_t(1766048697);  // 2025-12-18 09:04:57 UTC
  EXPECT_EQ(FormatLocalDateTime(t), "18/12/2025 09:04");
  EXPECT_EQ(FormatProjectFolderName(t), "20251218-090457");
  EXPECT_EQ(FormatRFC3339(t), "2025-12-18T09:04:57Z");
}
