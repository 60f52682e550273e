#include <gtest/gtest.h>

#include "base/json_fields.h"
#include "base/text.h"

using namespace korvel::base;

namespace {

struct Mark {
  double x = 0;
  KORVEL_JSON_RECORD(Mark);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("x", s.x);
  }
};

// One field of each kind the list can say, with defaults that are not zero.
struct Take {
  int id = 0;
  std::string label = "sin título";
  double secs = 2.5;
  std::string tip;
  std::optional<Mark> mark;
  std::vector<std::string> tags;
  std::vector<Mark> marks;
  int port = 0;
  std::string scheme;
  KORVEL_JSON_RECORD(Take);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("label", s.label);
    v("secs", s.secs);
    v.omitEmpty("tip", s.tip);
    v.omitEmpty("mark", s.mark);
    v.nullWhenEmpty("tags", s.tags);
    v("marks", s.marks);
    v.omitEmpty("scheme", s.scheme);
    v.writtenWhen(!s.scheme.empty() || s.port != 0, "port", s.port);
  }
};

TEST(JsonFields, WritesInListOrderWithEachKindsOmissionRule) {
  const struct {
    Take in;
    const char* out;
  } cases[] = {
      {Take{}, R"({"id":0,"label":"sin título","secs":2.5,"tags":null,"marks":[]})"},
      {Take{7, "a", 3.0, "ojo", Mark{0.25}, {"x"}, {Mark{1}}, 0, ""},
       R"({"id":7,"label":"a","secs":3,"tip":"ojo","mark":{"x":0.25},"tags":["x"],"marks":[{"x":1}]})"},
      {Take{1, "", 0, "", std::nullopt, {}, {}, 8080, ""},
       R"({"id":1,"label":"","secs":0,"tags":null,"marks":[],"port":8080})"},
      {Take{1, "", 0, "", std::nullopt, {}, {}, 0, "Secure"},
       R"({"id":1,"label":"","secs":0,"tags":null,"marks":[],"scheme":"Secure","port":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(DumpJsonCompact(c.in.toJson()), c.out);
}

TEST(JsonFields, ReadsBackWhatItWrites) {
  const Take t{7, "a", 3.25, "ojo", Mark{0.5}, {"x", "y"}, {Mark{1}, Mark{2}}, 443, "Secure"};
  auto back = Take::fromJson(t.toJson());
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back.value(), t);
}

TEST(JsonFields, MissingKeysKeepDefaultsAndTheFirstTypeErrorKeepsTheRest) {
  auto empty = Take::fromJson(Json::object());
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), Take{});

  auto bad = Take::fromJson(ParseJson(R"({"id":"siete","label":"b","secs":[],"tags":["t"],"port":9})").value());
  EXPECT_EQ(bad.error().text(), "json: el campo \"id\" no es de tipo entero");
  EXPECT_EQ(bad->id, 0);
  EXPECT_EQ(bad->label, "b");
  EXPECT_EQ(bad->secs, 2.5);
  EXPECT_EQ(bad->tags, std::vector<std::string>{"t"});
  EXPECT_EQ(bad->port, 9);  // read even though it is written only with a scheme
}

TEST(JsonFields, NestedRecordErrorsNameTheOuterKey) {
  auto bad = Take::fromJson(ParseJson(R"({"mark":{"x":"uno"},"marks":[{"x":1},{"x":true}]})").value());
  EXPECT_EQ(bad.error().text(), "mark: json: el campo \"x\" no es de tipo número");
  ASSERT_EQ(bad->marks.size(), 2u);
  EXPECT_EQ(bad->marks[0].x, 1);
}

TEST(JsonFields, ClearFieldsZeroesEveryListedField) {
  Take t;
  t.mark = Mark{1};
  t.port = 3;
  ClearFields(t);
  EXPECT_EQ(t.label, "");
  EXPECT_EQ(t.secs, 0);
  EXPECT_FALSE(t.mark.has_value());
  EXPECT_EQ(t.port, 0);
}

// A record that cleans what it is given: a trimmed name, a path of spaces
// emptied (a real path keeps its own spaces) and a default for a blank unit.
struct Clip {
  std::string name;
  std::string path;
  std::string unit;
  KORVEL_JSON_RECORD(Clip);
  void normalize() {
    TrimEach(name, unit);
    ClearIfBlank(path);
    if (unit.empty()) unit = "s";
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("name", s.name);
    v.omitEmpty("path", s.path);
    v.omitEmpty("unit", s.unit);
  }
};

struct Reel {
  std::string title;
  std::optional<Clip> cover;
  std::vector<Clip> clips;
  KORVEL_JSON_RECORD(Reel);
  void normalize() { TrimEach(title); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v.omitEmpty("cover", s.cover);
    v("clips", s.clips);
  }
};

TEST(JsonFields, ARecordIsCleanedOnceWhenReadItselfNestedAndInLists) {
  const Clip clean{"Intro", "", "s"};
  auto reel = Reel::fromJson(ParseJson(R"({"title":"  Tour \n","cover":{"name":" Intro ","path":"  "},
      "clips":[{"name":"\tIntro","path":"\u00a0"},null,{"name":"Fin","path":"/v/a b .mp4 ","unit":" ms "}]})")
                                 .value());
  ASSERT_TRUE(reel.ok()) << reel.error().text();
  EXPECT_EQ(reel->title, "Tour");
  EXPECT_EQ(reel->cover, clean);
  ASSERT_EQ(reel->clips.size(), 3u);
  EXPECT_EQ(reel->clips[0], clean);
  EXPECT_EQ(reel->clips[1], (Clip{"", "", "s"}));  // a null item is a record read from nothing
  EXPECT_EQ(reel->clips[2], (Clip{"Fin", "/v/a b .mp4 ", "ms"}));

  // Reading over held values cleans too; writing leaves the record as it is.
  Clip held{"x", "p", "min"};
  EXPECT_TRUE(ReadFieldsInto(ParseJson(R"({"name":" y "})").value(), held).ok());
  EXPECT_EQ(held, (Clip{"y", "p", "min"}));
  EXPECT_EQ(DumpJsonCompact(Clip{" a ", " ", ""}.toJson()), R"({"name":" a ","path":" "})");
  // A type error keeps the other fields, cleaned.
  auto bad = Clip::fromJson(ParseJson(R"({"name":" z ","unit":3})").value());
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.value(), (Clip{"z", "", "s"}));
}

TEST(JsonFields, KeysAreListedInOrder) {
  EXPECT_EQ(FieldKeysOf<Take>(),
            (std::vector<std::string>{"id", "label", "secs", "tip", "mark", "tags", "marks", "scheme", "port"}));
}

}  // namespace
