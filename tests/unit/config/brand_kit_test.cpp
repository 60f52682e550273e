/*
 * Checks the life of a brand kit between JSON and use. Writing gives a fixed key order, and
 * reading is lenient: it reports a wrong type yet returns the fields it could read, with missing
 * ones empty. Defaults come back in a separate step, Normalize, which replaces values outside
 * their bounds. Code that reads a kit therefore has to normalize it before relying on sizes,
 * durations or colours.
 */
#include <gtest/gtest.h>

#include "base/json.h"
#include "config/brand_kit.h"

namespace korvel::config {
namespace {

TEST(BrandKit, DefaultKitJsonInKeyOrder) {
  // The text pins key order, two-space indentation, the missing final newline and whole numbers
  // without a fraction, as in 3 for the outro. The keys logo_url and synced_from_cloud are absent
  // from the default kit.
  EXPECT_EQ(base::DumpJson(DefaultBrandKit().toJson()),
            "{\n"
            "  \"enabled\": false,\n"
            "  \"brand_name\": \"\",\n"
            "  \"tagline\": \"Tutorial oficial\",\n"
            "  \"primary_color\": \"#2563eb\",\n"
            "  \"secondary_color\": \"#0f172a\",\n"
            "  \"text_color\": \"#f8fafc\",\n"
            "  \"logo_path\": \"\",\n"
            "  \"watermark_enabled\": true,\n"
            "  \"watermark_position\": \"top-right\",\n"
            "  \"watermark_opacity\": 0.78,\n"
            "  \"watermark_scale\": 0.1,\n"
            "  \"intro_enabled\": false,\n"
            "  \"intro_video_path\": \"\",\n"
            "  \"intro_duration_sec\": 2.5,\n"
            "  \"outro_enabled\": false,\n"
            "  \"outro_video_path\": \"\",\n"
            "  \"outro_duration_sec\": 3\n"
            "}");
  // Once set, the two optional keys are written, and synced_from_cloud comes after all the others.
  BrandKit synced;
  synced.logo_url = "https://tenant.example/logo.png";
  synced.synced_from_cloud = true;
  base::Json j = synced.toJson();
  EXPECT_EQ(j["logo_url"], "https://tenant.example/logo.png");
  EXPECT_EQ(j["synced_from_cloud"], true);
  EXPECT_EQ(j.back(), true);  // the last key
}

// A value outside its bounds goes back to the default and is not clamped to the nearest bound: an
// opacity of 1.01 gives 0.78, not 1, and a scale of 0.36 gives 0.1, not 0.35. The bounds
// themselves are accepted, as with opacity 0.1 and 1 or scale 0.04 and 0.35.
TEST(BrandKit, NormalizeRestoresDefaultsOutsideTheBounds) {
  const struct {
    const char* name;
    // Plain function pointers are enough because the lambdas in the table capture nothing.
    void (*edit)(BrandKit&);
    void (*check)(const BrandKit&);
  } cases[] = {
      {"opacity 0", [](BrandKit& k) { k.watermark_opacity = 0; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_opacity, 0.78); }},
      {"opacity bounds kept", [](BrandKit& k) { k.watermark_opacity = 0.1; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_opacity, 0.1); }},
      {"opacity 1 kept", [](BrandKit& k) { k.watermark_opacity = 1; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_opacity, 1); }},
      {"opacity above 1", [](BrandKit& k) { k.watermark_opacity = 1.01; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_opacity, 0.78); }},
      {"scale 0.35 kept", [](BrandKit& k) { k.watermark_scale = 0.35; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_scale, 0.35); }},
      {"scale 0.04 kept", [](BrandKit& k) { k.watermark_scale = 0.04; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_scale, 0.04); }},
      {"scale 0.36", [](BrandKit& k) { k.watermark_scale = 0.36; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_scale, 0.1); }},
      {"intro 15 kept", [](BrandKit& k) { k.intro_duration_sec = 15; },
       [](const BrandKit& k) { EXPECT_EQ(k.intro_duration_sec, 15); }},
      {"intro 0.5", [](BrandKit& k) { k.intro_duration_sec = 0.5; },
       [](const BrandKit& k) { EXPECT_EQ(k.intro_duration_sec, 2.5); }},
      {"outro 1 kept", [](BrandKit& k) { k.outro_duration_sec = 1; },
       [](const BrandKit& k) { EXPECT_EQ(k.outro_duration_sec, 1); }},
      {"outro 16", [](BrandKit& k) { k.outro_duration_sec = 16; },
       [](const BrandKit& k) { EXPECT_EQ(k.outro_duration_sec, 3); }},
      {"position with capitals", [](BrandKit& k) { k.watermark_position = "Top-Right"; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_position, "top-right"); }},
      {"position known", [](BrandKit& k) { k.watermark_position = "bottom-left"; },
       [](const BrandKit& k) { EXPECT_EQ(k.watermark_position, "bottom-left"); }},
      {"blank colours",
       [](BrandKit& k) {
         // Spaces and a tab count as blank just as the empty string does.
         k.primary_color = "  ";
         k.secondary_color = "";
         k.text_color = "\t";
       },
       [](const BrandKit& k) {
         EXPECT_EQ(k.primary_color, "#2563eb");
         EXPECT_EQ(k.secondary_color, "#0f172a");
         EXPECT_EQ(k.text_color, "#f8fafc");
       }},
      {"colour kept as typed", [](BrandKit& k) { k.primary_color = " red "; },
       [](const BrandKit& k) { EXPECT_EQ(k.primary_color, " red "); }},
      {"names untouched",
       [](BrandKit& k) {
         // Empty names are legitimate, so unlike blank colours they are not replaced by defaults.
         k.brand_name = "  ";
         k.tagline = "";
       },
       [](const BrandKit& k) {
         EXPECT_EQ(k.brand_name, "  ");
         EXPECT_EQ(k.tagline, "");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrandKit k;
    c.edit(k);
    // The check sees the kit that Normalize returns. Doubles are compared exactly because an
    // accepted value must pass through without arithmetic.
    c.check(k.Normalize());
  }
}

TEST(BrandKit, ReadsLenientlyMissingKeysEmpty) {
  auto parsed = base::ParseJson(R"({"enabled": true, "brand_name": "Acme", "watermark_opacity": "high",
                                    "intro_duration_sec": 4, "unknown": 1})");
  ASSERT_TRUE(parsed.ok());
  auto kit = BrandKit::fromJson(*parsed);
  // The result holds an error and a usable kit together; the error names the key at fault.
  EXPECT_FALSE(kit.ok());  // "watermark_opacity" of the wrong type
  EXPECT_NE(kit.error().text().find("watermark_opacity"), std::string::npos) << kit.error().text();
  EXPECT_TRUE(kit->enabled);
  EXPECT_EQ(kit->brand_name, "Acme");
  EXPECT_EQ(kit->intro_duration_sec, 4);
  // A missing key does not take its default: the default tagline is "Tutorial oficial" and the
  // default watermark is on, yet here they read as empty and off.
  EXPECT_EQ(kit->tagline, "");
  EXPECT_FALSE(kit->watermark_enabled);
  // Normalize then repairs what the JSON left out or got wrong: the opacity returns to 0.78 and
  // the absent outro length to 3.
  BrandKit n = kit->Normalize();
  EXPECT_EQ(n.watermark_opacity, 0.78);
  EXPECT_EQ(n.primary_color, "#2563eb");
  EXPECT_EQ(n.watermark_position, "top-right");
  EXPECT_EQ(n.outro_duration_sec, 3);

  // The optional keys are set too, so the round trip covers them. It runs without Normalize, which
  // means that writing and reading alone must preserve the kit.
  BrandKit full = DefaultBrandKit();
  full.brand_name = "Acme";
  full.logo_url = "https://x/logo.png";
  full.synced_from_cloud = true;
  full.watermark_scale = 0.2;
  EXPECT_EQ(BrandKit::fromJson(full.toJson()).value(), full);
}

}  // namespace
}  // namespace korvel::config
