#include <gtest/gtest.h>

#include "base/json.h"

using namespace korvel::base;

namespace {
struct Box {
  double x = 0, w = 0;
  Json toJson() const {
    Json j = Json::object();
    put(j, "x", x);
    put(j, "w", w);
    return j;
  }
  static Result<Box> fromJson(const Json& j) {
    Box b;
    ObjectReader r(j);
    r.read("x", b.x);
    r.read("w", b.w);
    return Result<Box>(b, r.error());
  }
};
struct Rec {
  std::string name;
  int count = 0;
  double secs = 0;
  std::vector<std::string> tags;
  std::optional<Box> box;
  std::vector<Box> boxes;
  Json toJson() const {
    Json j = Json::object();
    put(j, "name", name);
    putOmitEmpty(j, "count", count);
    put(j, "secs", secs);
    putOmitEmpty(j, "tags", tags);
    putOmitEmpty(j, "box", box);
    putNullableList(j, "boxes", boxes);
    return j;
  }
  static Result<Rec> fromJson(const Json& j) {
    Rec rec;
    ObjectReader r(j);
    r.read("name", rec.name);
    r.read("count", rec.count);
    r.read("secs", rec.secs);
    r.read("tags", rec.tags);
    r.read("box", rec.box);
    r.read("boxes", rec.boxes);
    return Result<Rec>(rec, r.error());
  }
};
}  // namespace

TEST(Json, WritesInFieldOrderOmitsEmptyAndWholeNumbersWithoutPoint) {
  Rec r;
  r.name = "a";
  r.secs = 12.0;
  EXPECT_EQ(DumpJsonCompact(r.toJson()), R"({"name":"a","secs":12,"boxes":null})");
  r.secs = 12.35;
  r.count = 2;
  r.box = Box{0.5, 1};
  r.boxes = {Box{}};
  EXPECT_EQ(DumpJson(r.toJson()),
            "{\n  \"name\": \"a\",\n  \"count\": 2,\n  \"secs\": 12.35,\n  \"box\": {\n    \"x\": 0.5,\n    \"w\": 1\n  },\n"
            "  \"boxes\": [\n    {\n      \"x\": 0,\n      \"w\": 0\n    }\n  ]\n}");
}

TEST(Json, ReadsLenientlyAndKeepsOtherFieldsOnATypeError) {
  auto r = DecodeRecord<Rec>(R"({"name": 5, "count": 3.0, "secs": 1.5, "tags": ["x", 2], "box": {"x": 0.25},
                                 "unknown": true, "boxes": null})");
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().text().find("\"name\""), std::string::npos) << r.error().text();
  EXPECT_EQ(r->name, "");
  EXPECT_EQ(r->count, 3);
  EXPECT_EQ(r->secs, 1.5);
  ASSERT_TRUE(r->box);
  EXPECT_EQ(r->box->x, 0.25);
  auto missing = DecodeRecord<Rec>("{}");
  EXPECT_TRUE(missing.ok());
  EXPECT_FALSE(DecodeRecord<Rec>("{\"name\": ").ok());
  EXPECT_FALSE(DecodeRecord<Rec>("[1]").ok());
}

TEST(Json, InvalidUtf8IsReplacedNotThrown) {
  Json j = Json::object();
  put(j, "t", std::string("a\xff" "b"));
  EXPECT_EQ(DumpJsonCompact(j), "{\"t\":\"a\xEF\xBF\xBD" "b\"}");
}
