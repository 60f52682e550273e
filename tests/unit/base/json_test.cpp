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
    // Returns the box together with the error, so that the fields read correctly survive a bad
    // one.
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
    PutOmitEmpty(j, "count", count);
    put(j, "secs", secs);
    PutOmitEmpty(j, "tags", tags);
    PutOmitEmpty(j, "box", box);
    PutNullableList(j, "boxes", boxes);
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
  EXPECT_EQ(
      DumpJson(r.toJson()),
      "{\n  \"name\": \"a\",\n  \"count\": 2,\n  \"secs\": 12.35,\n  \"box\": {\n    \"x\": 0.5,\n    \"w\": 1\n  },\n"
      "  \"boxes\": [\n    {\n      \"x\": 0,\n      \"w\": 0\n    }\n  ]\n}");
}

TEST(Json, ReadsLenientlyAndKeepsOtherFieldsOnATypeError) {
  auto r = DecodeRecord<Rec>(R"({"name": 5, "count": 3.0, "secs": 1.5, "tags": ["x", 2], "box": {"x": 0.25},
                                 "unknown": true, "boxes": null})");
  EXPECT_FALSE(r.ok());
  // The tags hold a wrong item too, but the error names the field that failed first.
  EXPECT_NE(r.error().text().find("\"name\""), std::string::npos) << r.error().text();
  EXPECT_EQ(r->name, "");
  // 3.0 is accepted for an int because it is a whole number.
  EXPECT_EQ(r->count, 3);
  EXPECT_EQ(r->secs, 1.5);
  ASSERT_TRUE(r->box);
  EXPECT_EQ(r->box->x, 0.25);
  auto missing = DecodeRecord<Rec>("{}");
  EXPECT_TRUE(missing.ok());
  EXPECT_FALSE(DecodeRecord<Rec>("{\"name\": ").ok());
  // Valid JSON is not enough: a record must come from an object.
  EXPECT_FALSE(DecodeRecord<Rec>("[1]").ok());
}

TEST(Json, InvalidUtf8IsReplacedNotThrown) {
  Json j = Json::object();
  put(j, "t",
      std::string("a\xff"
                  "b"));
  EXPECT_EQ(DumpJsonCompact(j),
            "{\"t\":\"a\xEF\xBF\xBD"
            "b\"}");
}

namespace {
// Wraps the inner text in as many brackets as asked: a depth of 2 gives [[1]].
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}
}  // namespace

TEST(ParseJson, HostileTextIsADamagedErrorNeverAThrowOrACrash) {
  // Every case must mention "json dañado" and, in addition, the text in its second column.
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {nested(100000), "más de 200 niveles"},
      {"{\"segments\":" + nested(100000, "{\"id\":1}") + "}", "más de 200 niveles"},
      {nested(201), "más de 200 niveles"},
      {"{\"a\":" + std::string(150000, '{'), "más de 200 niveles"},
      {R"({"start_sec": 1e999})", "número fuera de rango"},
      {"[-1e999]", "número fuera de rango"},
      {"{\"title\": ", "json dañado"},
      {"", "json dañado"},
      {"\"\xff\xfe\"", "json dañado"},
      {"[1,2]  x", "json dañado"},
  };
  for (const auto& c : cases) {
    auto r = ParseJson(c.text);
    // Prints only the first 40 characters, since some inputs are 100000 levels deep.
    ASSERT_FALSE(r.ok()) << c.text.substr(0, 40);
    EXPECT_NE(r.error().text().find("json dañado"), std::string::npos) << r.error().text();
    EXPECT_NE(r.error().text().find(c.says), std::string::npos) << r.error().text();
    // The JSON library's own exception text must not reach the message.
    EXPECT_EQ(r.error().text().find("[json.exception"), std::string::npos) << r.error().text();
  }
}

TEST(ParseJson, NestingUpToTheLimitAndBracketsInsideTextsAreFine) {
  // The limit itself is still allowed; the test above refuses a depth of 201.
  auto deepest = ParseJson(nested(kMaxJsonDepth));
  ASSERT_TRUE(deepest.ok()) << deepest.error().text();
  // Brackets and escaped quotes inside strings are text, not nesting.
  std::string text = R"({"narration": ")" + std::string(5000, '[') + R"(\"[[[", "caption": "}}}]]]"})";
  auto r = ParseJson(text);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ((*r)["caption"], "}}}]]]");
  // 5000 brackets, one quote and three more brackets make 5004; the backslash is part of the
  // escape and is not counted.
  EXPECT_EQ((*r)["narration"].get<std::string>().size(), 5004u);
}

TEST(Json, ListItemsOfTheWrongTypeNameTheListAndKeepTheOthers) {
  auto r = DecodeRecord<Rec>(R"({"tags": ["a", 2, null, "d"], "boxes": [{"x": 1}, 7, {"x": "no"}, {"w": 2}]})");
  EXPECT_FALSE(r.ok());
  // Wrong items become empty strings instead of being dropped, so the others keep their positions.
  EXPECT_EQ(r->tags, (std::vector<std::string>{"a", "", "", "d"}));
  ASSERT_EQ(r->boxes.size(), 4u);
  EXPECT_EQ(r->boxes[0].x, 1);
  EXPECT_EQ(r->boxes[3].w, 2);
  EXPECT_EQ(r.error().text(), "json: el campo \"tags\" no es de tipo texto");
  auto wide = DecodeRecord<Rec>(R"({"count": 4294967296, "secs": 2})");
  EXPECT_EQ(wide->count, 0);  // out of range for an int: refused, not wrapped
  EXPECT_EQ(wide->secs, 2);
  // 4294967296 wrapped to 32 bits would give 0 as well, so it is this error that proves the number
  // was refused.
  EXPECT_EQ(wide.error().text(), "json: el campo \"count\" no es de tipo entero");
  auto box = DecodeRecord<Rec>(R"({"boxes": [{"x": "no"}]})");
  // An error inside a list item is prefixed with the name of the list.
  EXPECT_EQ(box.error().text(), "boxes: json: el campo \"x\" no es de tipo número");
}
