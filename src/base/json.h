// base/json.h: helpers for the studio's JSON records. Records keep their keys in
// field order (ordered_json), leave optional keys out when empty and read
// leniently: a missing key is the zero value, a key of the wrong type is an
// error that still keeps every other field.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.h"

namespace korvel::base {

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and objects a JSON text may have. Every tree the
// studio reads is far flatter; deeper text is refused before it is parsed, so
// no later walk over a tree (copy, dump, compare) can run out of stack.
inline constexpr int kMaxJsonDepth = 200;

// The one parser of JSON from files, the page, the cloud and the browser. It
// never throws: damaged text, nesting deeper than kMaxJsonDepth, numbers out of
// range ("1e999") and every other parser failure answer a "json dañado" error
// that says where.
Result<Json> ParseJson(std::string_view text);
// Two-space indentation, no final newline; invalid UTF-8 is replaced, never thrown.
std::string DumpJson(const Json& j, int indent = 2);
std::string DumpJsonCompact(const Json& j);
// Reads and decodes a JSON file. A missing file gives a NotFound error.
Result<Json> ReadJsonFile(const std::string& path);
// Writes `j` as DumpJson does, replacing the file atomically.
Error WriteJsonFile(const std::string& path, const Json& j, unsigned perms = 0644);

// A real number as JSON: whole numbers without a decimal point.
Json RealJson(double v);

template <typename T>
concept JsonRecord = requires(const T& t, const Json& j) {
  { t.toJson() } -> std::convertible_to<Json>;
  {T::fromJson(j)};
};

// Writing. `put` always writes the key; `PutOmitEmpty` leaves it out when the
// value is empty ("", 0, false, an empty list, an absent optional).
void put(Json& j, const char* key, const std::string& v);
void put(Json& j, const char* key, const char* v);
void put(Json& j, const char* key, double v);
void put(Json& j, const char* key, float v) = delete;
void put(Json& j, const char* key, int v);
void put(Json& j, const char* key, int64_t v);
void put(Json& j, const char* key, bool v);
inline void put(Json& j, const char* key, const Json& v) { j[key] = v; }
template <JsonRecord T>
void put(Json& j, const char* key, const T& v) {
  j[key] = v.toJson();
}
template <typename T>
void put(Json& j, const char* key, const std::optional<T>& v) {
  if (v)
    put(j, key, *v);
  else
    j[key] = nullptr;
}
template <typename T>
Json ListJson(const std::vector<T>& v) {
  Json arr = Json::array();
  for (const auto& item : v) {
    if constexpr (JsonRecord<T>)
      arr.push_back(item.toJson());
    else if constexpr (std::is_same_v<T, double>)
      arr.push_back(RealJson(item));
    else
      arr.push_back(item);
  }
  return arr;
}
// A list always written as an array (an empty one as []).
template <typename T>
void put(Json& j, const char* key, const std::vector<T>& v) {
  j[key] = ListJson(v);
}
// A list written as null when it is empty (a list the writer never filled).
template <typename T>
void PutNullableList(Json& j, const char* key, const std::vector<T>& v) {
  if (v.empty())
    j[key] = nullptr;
  else
    j[key] = ListJson(v);
}

template <typename T>
bool IsEmptyValue(const T& v) {
  if constexpr (std::is_same_v<T, std::string>)
    return v.empty();
  else if constexpr (std::is_arithmetic_v<T>)
    return v == T{};
  else if constexpr (requires { v.empty(); })
    return v.empty();
  else if constexpr (requires { v.has_value(); })
    return !v.has_value();
  else
    return false;
}
template <typename T>
void PutOmitEmpty(Json& j, const char* key, const T& v) {
  if (!IsEmptyValue(v)) put(j, key, v);
}
inline void PutOmitEmpty(Json& j, const char* key, const char* v) {
  if (v && *v) put(j, key, v);
}

// Reading an object field by field. The first type error is kept (naming the
// key), reading goes on, and `error()` reports it at the end. Values are read
// where they are: list items and nested records are never copied first.
class ObjectReader {
 public:
  explicit ObjectReader(const Json& j);

  template <typename T>
  void read(const char* key, T& out) {
    if (const Json* v = find(key)) readValue(key, *v, out);
  }

  bool has(const char* key) const { return find(key) != nullptr; }
  const Error& error() const { return err_; }
  void note(const Error& e) {
    if (err_.ok()) err_ = e;
  }

 private:
  void readValue(const char* key, const Json& v, std::string& out);
  void readValue(const char* key, const Json& v, double& out);
  void readValue(const char* key, const Json& v, int& out);
  void readValue(const char* key, const Json& v, int64_t& out);
  void readValue(const char* key, const Json& v, bool& out);
  void readValue(const char* key, const Json& v, Json& out);
  template <JsonRecord T>
  void readValue(const char* key, const Json& v, T& out) {
    if (!v.is_object()) return typeError(key, "objeto");
    auto r = T::fromJson(v);
    out = std::move(r.value());
    if (!r.ok()) note(Errorf("%s: %w", key, r.error()));
  }
  template <typename T>
  void readValue(const char* key, const Json& v, std::optional<T>& out) {
    T value{};
    readValue(key, v, value);
    out = std::move(value);
  }
  template <typename T>
  void readValue(const char* key, const Json& v, std::vector<T>& out) {
    if (!v.is_array()) return typeError(key, "lista");
    out.clear();
    out.reserve(v.size());
    for (const auto& item : v) {
      T value{};
      // A null item reads as the zero value, as a null key does, cleaned like
      // a record read from an object (see base/json_fields.h).
      if (!item.is_null())
        readValue(key, item, value);
      else if constexpr (requires { value.normalize(); })
        value.normalize();
      out.push_back(std::move(value));
    }
  }

  // Null and missing keys both read as "not there".
  const Json* find(const char* key) const;
  void typeError(const char* key, const char* want);

  const Json& j_;
  Error err_;
};

// Decodes a record from text: invalid JSON or a non-object is an error.
template <JsonRecord T>
Result<T> DecodeRecord(std::string_view text) {
  auto parsed = ParseJson(text);
  if (!parsed.ok()) return Result<T>(T{}, parsed.error());
  if (!parsed->is_object()) return Result<T>(T{}, Error("json: se esperaba un objeto"));
  return T::fromJson(*parsed);
}

}  // namespace korvel::base
