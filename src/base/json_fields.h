// base/json_fields.h: a record's JSON described once. Each record lists its
// fields, in key order, in one static template; the same list writes the record
// (FieldWriter, with put/PutOmitEmpty of base/json.h) and reads it
// (FieldReader, with ObjectReader's lenient rules), so a key cannot be added to
// one side only.
//
//   struct Step {
//     int id = 0;
//     std::string tip;
//     std::vector<std::string> tags;
//     KORVEL_JSON_RECORD(Step);
//     template <class Self, class V>
//     static void fields(Self& s, V& v) {
//       v("id", s.id);                  // always written
//       v.omitEmpty("tip", s.tip);      // left out when "", 0, false, [] or absent
//       v.nullWhenEmpty("tags", s.tags);  // a list written as null when empty
//     }
//   };
//
// `Self` is the record when reading and the const record when writing.
//
// A record that takes values from outside (the page, the cloud, a file) also
// says how it is cleaned, once, when it is read: a `void normalize()` member
// (texts trimmed, blank paths emptied, defaults filled) runs after its fields
// are read, so the code behind the decoder works on clean values. The keys
// and their meaning stay as they are.
#pragma once

#include <utility>
#include <vector>

#include "base/json.h"

namespace korvel::base {

// Writes each field into an object, in the order listed.
class FieldWriter {
 public:
  template <typename T>
  void operator()(const char* key, const T& v) {
    put(j_, key, v);
  }
  template <typename T>
  void omitEmpty(const char* key, const T& v) {
    PutOmitEmpty(j_, key, v);
  }
  template <typename T>
  void nullWhenEmpty(const char* key, const std::vector<T>& v) {
    PutNullableList(j_, key, v);
  }
  // A field written only when `written` holds (a rule that depends on other
  // fields); it is always read.
  template <typename T>
  void writtenWhen(bool written, const char* key, const T& v) {
    if (written) put(j_, key, v);
  }

  Json take() { return std::move(j_); }

 private:
  Json j_ = Json::object();
};

// Reads each field from an object: missing and null keys keep the field's
// value, the first key of the wrong type is kept as the error.
class FieldReader {
 public:
  explicit FieldReader(const Json& j) : r_(j) {}

  template <typename T>
  void operator()(const char* key, T& v) {
    r_.read(key, v);
  }
  template <typename T>
  void omitEmpty(const char* key, T& v) {
    r_.read(key, v);
  }
  template <typename T>
  void nullWhenEmpty(const char* key, std::vector<T>& v) {
    r_.read(key, v);
  }
  template <typename T>
  void writtenWhen(bool, const char* key, T& v) {
    r_.read(key, v);
  }

  const Error& error() const { return r_.error(); }

 private:
  ObjectReader r_;
};

// Sets each listed field to its zero value ("", 0, false, empty, absent).
class FieldClearer {
 public:
  template <typename T>
  void operator()(const char*, T& v) {
    v = T{};
  }
  template <typename T>
  void omitEmpty(const char*, T& v) {
    v = T{};
  }
  template <typename T>
  void nullWhenEmpty(const char*, T& v) {
    v = T{};
  }
  template <typename T>
  void writtenWhen(bool, const char*, T& v) {
    v = T{};
  }
};

// Gathers the keys a record lists, in order.
class FieldKeys {
 public:
  template <typename T>
  void operator()(const char* key, const T&) {
    keys_.push_back(key);
  }
  template <typename T>
  void omitEmpty(const char* key, const T&) {
    keys_.push_back(key);
  }
  template <typename T>
  void nullWhenEmpty(const char* key, const T&) {
    keys_.push_back(key);
  }
  template <typename T>
  void writtenWhen(bool, const char* key, const T&) {
    keys_.push_back(key);
  }

  std::vector<std::string> take() { return std::move(keys_); }

 private:
  std::vector<std::string> keys_;
};

// A record that cleans its values when it is read (see above).
template <typename T>
concept NormalizedRecord = requires(T& record) {
  record.normalize();
};

template <typename T>
Json WriteFields(const T& record) {
  FieldWriter w;
  T::fields(record, w);
  return w.take();
}

// Reads `j` into `record` over the values it already holds, then lets the
// record clean them.
template <typename T>
Error ReadFieldsInto(const Json& j, T& record) {
  FieldReader r(j);
  T::fields(record, r);
  if constexpr (NormalizedRecord<T>) record.normalize();
  return r.error();
}

// A record read from `j`, missing keys left at the record's defaults, together
// with the first type error.
template <typename T>
Result<T> ReadFields(const Json& j) {
  T record{};
  Error err = ReadFieldsInto(j, record);
  return Result<T>(std::move(record), std::move(err));
}

// Sets every field the record lists to its zero value, whatever its default.
template <typename T>
void ClearFields(T& record) {
  FieldClearer c;
  T::fields(record, c);
}

// The keys a record lists, in order.
template <typename T>
std::vector<std::string> FieldKeysOf() {
  const T record{};
  FieldKeys k;
  T::fields(record, k);
  return k.take();
}

}  // namespace korvel::base

// Declares toJson/fromJson from the record's `fields` list, and equality.
#define KORVEL_JSON_RECORD(Name)                                                     \
  ::korvel::base::Json toJson() const { return ::korvel::base::WriteFields(*this); } \
  static ::korvel::base::Result<Name> fromJson(const ::korvel::base::Json& j) {      \
    return ::korvel::base::ReadFields<Name>(j);                                      \
  }                                                                                  \
  bool operator==(const Name&) const = default
