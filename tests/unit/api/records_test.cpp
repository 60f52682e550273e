/*
 * Pins the JSON that the api records write and read: key order, which empty values are left out,
 * which turn into null, and what decoding does with unknown keys or wrong types. Written JSON is
 * compared as compact text, so a moved key or a changed number format fails too. Reading goes
 * through base::DecodeRecord for text and through fromJson for values that toJson has just
 * produced.
 */
#include <gtest/gtest.h>

#include "api/records.h"

namespace korvel::api {
namespace {

using base::DumpJsonCompact;

// Sets the five keys that a segment is expected to write in the tests below and leaves the
// optional ones at their defaults, so a test adds just what it is about.
ScriptSegment segment(int id, double start, double end, const std::string& narration, const std::string& caption) {
  ScriptSegment s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.narration = narration;
  s.caption = caption;
  return s;
}

TEST(Records, ScriptSegmentLeavesOutEmptyOptionalKeys) {
  ScriptSegment bare = segment(1, 0, 2.5, "Abre", "Paso 1");
  // A start of 0 is still written, and whole seconds appear without a decimal part.
  EXPECT_EQ(DumpJsonCompact(bare.toJson()),
            R"j({"id":1,"start_sec":0,"end_sec":2.5,"narration":"Abre","caption":"Paso 1"})j");

  ScriptSegment voiced = bare;
  voiced.highlight_box = HighlightBox{0.1, 0.2, 0.3, 0.4};
  voiced.audio_path = "/p/audio/seg_001.wav";
  voiced.audio_dur_sec = 3;
  EXPECT_EQ(DumpJsonCompact(voiced.toJson()),
            R"j({"id":1,"start_sec":0,"end_sec":2.5,"narration":"Abre","caption":"Paso 1",)j"
            R"j("highlight_box":{"x":0.1,"y":0.2,"w":0.3,"h":0.4},"audio_path":"/p/audio/seg_001.wav",)j"
            R"j("audio_dur_sec":3})j");
}

TEST(Records, AbsentListsAreWrittenAsNull) {
  EXPECT_EQ(DumpJsonCompact(ScriptResponse{}.toJson()),
            R"j({"title":"","description":"","tags":null,"segments":null,"tokens_used":0})j");
  EXPECT_EQ(DumpJsonCompact(MeResponse{}.toJson()),
            R"j({"user_name":"","tenant_name":"","tokens_balance":0,"voices":null,"social_accounts":null})j");
  PublishRequest p;
  // Format and scheduled_at stay unset here and must not appear, while the two unset lists are
  // written as null.
  p.video_path = "/v/a b.mp4";
  p.mode = "now";
  EXPECT_EQ(DumpJsonCompact(p.toJson()), R"j({"video_path":"/v/a b.mp4","title":"","description":"","tags":null,)j"
                                         R"j("channel_account_ids":null,"mode":"now"})j");
}

TEST(Records, OmitWhenEmptyKeysAsTabled) {
  // Lists marked "left out when empty" vanish instead of turning null.
  EduGuideRequest guide;
  guide.language = "es";
  guide.question_count = 5;
  EXPECT_EQ(DumpJsonCompact(guide.toJson()),
            R"j({"title":"","description":"","language":"es","audience":"","question_count":5,"segments":null})j");
  DubTranslateRequest dub;
  dub.preserve_timing = true;
  EXPECT_EQ(DumpJsonCompact(dub.toJson()),
            R"j({"source_language":"","target_language":"","tone":"","preserve_timing":true,)j"
            R"j("title":"","description":"","segments":null})j");
  AgentElement el;
  el.id = 3;
  el.tag = "a";
  el.text = "Entrar";
  // The zero y, w and h are written all the same: 0 is a valid coordinate, unlike an empty text.
  el.x = 0.5;
  EXPECT_EQ(DumpJsonCompact(el.toJson()), R"j({"id":3,"tag":"a","text":"Entrar","x":0.5,"y":0,"w":0,"h":0})j");
  PublishResponse pub;
  pub.asset_id = 7;
  pub.status = "queued";
  EXPECT_EQ(DumpJsonCompact(pub.toJson()), R"j({"asset_id":7,"status":"queued"})j");
  CloudBrandKit kit;
  kit.primary_color = "#fff";
  EXPECT_EQ(DumpJsonCompact(kit.toJson()), R"j({"primary_color":"#fff"})j");
  TTSClip clip;
  clip.id = 2;
  clip.duration_sec = 1.25;
  clip.format = "wav";
  // An empty audio_base64 stays in the output, so leaving out is decided per key and not by
  // emptiness alone.
  EXPECT_EQ(DumpJsonCompact(clip.toJson()), R"j({"id":2,"duration_sec":1.25,"format":"wav","audio_base64":""})j");
}

TEST(Records, DecodingIgnoresUnknownKeysAndKeepsOtherFieldsOnATypeError) {
  auto ok =
      base::DecodeRecord<MeResponse>(R"j({"user_name":"Ana","extra":1,"voices":[{"id":"Kore","label":"Kore (ES)"}],)j"
                                     R"j("brand_kit":{"logo_url":"http://x/logo.png"}})j");
  ASSERT_TRUE(ok.ok()) << ok.error().text();
  EXPECT_EQ(ok->user_name, "Ana");
  ASSERT_EQ(ok->voices.size(), 1u);
  EXPECT_EQ(ok->voices[0].label, "Kore (ES)");
  ASSERT_TRUE(ok->brand_kit.has_value());
  EXPECT_EQ(ok->brand_kit->logo_url, "http://x/logo.png");

  // The result carries both an error and a record. The title before the bad tokens_used and the
  // segments after it are filled in, so decoding goes on past a type error.
  auto bad = base::DecodeRecord<ScriptResponse>(R"j({"title":"T","tokens_used":"many","segments":[{"id":4}]})j");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad->title, "T");
  ASSERT_EQ(bad->segments.size(), 1u);
  EXPECT_EQ(bad->segments[0].id, 4);
}

TEST(Records, RoundTripKeepsEveryField) {
  ScriptResponse s;
  s.title = "T";
  s.description = "D";
  s.tags = {"a", "b"};
  s.tokens_used = 12;
  s.segments.push_back(segment(2, 1.5, 4, "n", "c"));
  // An x of 0 must survive, since the box is present as a whole. The fractions are exact in
  // binary, so plain equality holds.
  s.segments[0].highlight_box = HighlightBox{0, 0.5, 0.25, 0.125};
  s.segments[0].audio_path = "x.wav";
  s.segments[0].audio_dur_sec = 2.25;
  auto back = ScriptResponse::fromJson(s.toJson());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, s);

  AgentStepResponse a;
  a.action = "click";
  a.element_id = 4;
  a.is_destructive = true;
  a.done = true;
  a.tokens_used = 3;
  EXPECT_EQ(*AgentStepResponse::fromJson(a.toJson()), a);
  PublishRequest p;
  p.video_path = "v";
  p.tags = {"x"};
  p.channel_account_ids = {10, 11};
  p.format = "short";
  p.mode = "schedule";
  p.scheduled_at = "2026-01-01T10:00:00Z";
  EXPECT_EQ(*PublishRequest::fromJson(p.toJson()), p);
}

TEST(Records, ErrorBodyWithAListDetailDoesNotDecode) {
  // Detail is read as text, so a list there is a type error; this matches the 422 case of
  // parseAPIError, which shows the raw body.
  EXPECT_FALSE(base::DecodeRecord<APIErrorBody>(R"j({"detail":[{"loc":["body"]}]})j").ok());
  auto ok = base::DecodeRecord<APIErrorBody>(R"j({"message":" hola ","title":"T"})j");
  ASSERT_TRUE(ok.ok());
  // Decoding keeps the blanks; trimming is left to parseAPIError.
  EXPECT_EQ(ok->message, " hola ");
}

}  // namespace
}  // namespace korvel::api
