/*
 * Turns JSON text into trees and back, and copies single fields from a tree into typed variables.
 * Text is checked for nesting depth before the library parses it, and the library's exceptions
 * become error results with Spanish messages. On the way in, `find` picks the value, a `readValue`
 * overload checks its type, and a mismatch goes through `typeError` to `note`, which keeps the
 * first error while later fields are still read. On the way out, doubles pass through `RealJson`,
 * so whole values are stored as integers.
 */
#include "base/json.h"

#include <new>

#include "base/files.h"

namespace korvel::base {

namespace {

// Whether a JSON text nests lists and objects deeper than `limit`, counted
// without parsing it: brackets outside strings.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // In `"a\"["` the backslash marks the next quote as escaped, so the string stays open and
      // the bracket is not counted.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Counts before comparing: with a limit of 200, the 200th open level passes and the 201st
      // stops the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The library's message without its "[json.exception.x.n] " prefix.
std::string parserDetail(const char* what) {
  std::string_view s(what);
  if (s.rfind("[json.exception.", 0) == 0) {
    if (auto end = s.find("] "); end != std::string_view::npos) s.remove_prefix(end + 2);
  }
  return std::string(s);
}

}  // namespace

Result<Json> ParseJson(std::string_view text) {
  if (nestsDeeperThan(text, kMaxJsonDepth)) {
    return Error(fmt::format("json dañado: anida listas u objetos a más de {} niveles", kMaxJsonDepth));
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::out_of_range& e) {
    return Error(fmt::format("json dañado: número fuera de rango ({})", parserDetail(e.what())));
  } catch (const Json::exception& e) {
    return Error(fmt::format("json dañado: {}", parserDetail(e.what())));
  } catch (const std::bad_alloc&) {
    return Error("json dañado o demasiado grande: no cabe en memoria");
  } catch (const std::exception& e) {
    return Error(fmt::format("json dañado: {}", e.what()));
  }
}

std::string DumpJson(const Json& j, int indent) { return j.dump(indent, ' ', false, Json::error_handler_t::replace); }

std::string DumpJsonCompact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Result<Json> ReadJsonFile(const std::string& path) {
  TRY(std::string text, ReadFile(path));
  return ParseJson(text);
}

Error WriteJsonFile(const std::string& path, const Json& j, unsigned perms) {
  return WriteFileAtomic(path, DumpJson(j), perms);
}

Json RealJson(double v) {
  // NaN fails the checks and so does infinity, so the cast sees just whole numbers that fit: 3.0
  // becomes 3, while 2.5 stays a double.
  if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9007199254740992.0) {
    return static_cast<int64_t>(v);
  }
  // JSON has no NaN or infinity; 0 keeps the field a number.
  if (!std::isfinite(v)) return 0;
  return v;
}

void put(Json& j, const char* key, const std::string& v) { j[key] = v; }
// Without this overload a string literal would convert to `bool` and be written as true. A null
// pointer is written as "".
void put(Json& j, const char* key, const char* v) { j[key] = std::string(v ? v : ""); }
void put(Json& j, const char* key, double v) { j[key] = RealJson(v); }
void put(Json& j, const char* key, int v) { j[key] = v; }
void put(Json& j, const char* key, int64_t v) { j[key] = v; }
void put(Json& j, const char* key, bool v) { j[key] = v; }

// Keeps a reference, so `j` must outlive the reader.
ObjectReader::ObjectReader(const Json& j) : j_(j) {}

// The pointer leads into the tree itself. A value that is not an object acts as if it had no keys,
// and no error is noted.
const Json* ObjectReader::find(const char* key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  if (it == j_.end() || it->is_null()) return nullptr;
  return &*it;
}

void ObjectReader::typeError(const char* key, const char* want) {
  note(Error(fmt::format("json: el campo \"{}\" no es de tipo {}", key, want)));
}

void ObjectReader::readValue(const char* key, const Json& v, std::string& out) {
  if (!v.is_string()) return typeError(key, "texto");
  out = v.get_ref<const std::string&>();
}

void ObjectReader::readValue(const char* key, const Json& v, double& out) {
  if (!v.is_number()) return typeError(key, "número");
  out = v.get<double>();
}

namespace {

// A whole number that fits in 64 bits, written as an integer or as a real
// without fraction ("3.0").
bool wholeNumber(const Json& v, int64_t& out) {
  // The library also counts unsigned values as integers, so this test comes first; otherwise a
  // value above INT64_MAX would wrap to a negative one.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(v.get<uint64_t>());
    return true;
  }
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The bound lies just under the int64_t limit, so the cast cannot overflow; NaN and infinity
    // fail here too.
    if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
      out = static_cast<int64_t>(d);
      return true;
    }
  }
  return false;
}

}  // namespace

void ObjectReader::readValue(const char* key, const Json& v, int64_t& out) {
  if (!wholeNumber(v, out)) typeError(key, "entero");
}

void ObjectReader::readValue(const char* key, const Json& v, int& out) {
  int64_t wide = 0;
  // 3000000000 is a whole number but does not fit an int, so it is a type error and `out` keeps
  // its value.
  if (!wholeNumber(v, wide) || wide < INT32_MIN || wide > INT32_MAX) return typeError(key, "entero");
  out = static_cast<int>(wide);
}

void ObjectReader::readValue(const char* key, const Json& v, bool& out) {
  if (!v.is_boolean()) return typeError(key, "booleano");
  out = v.get<bool>();
}

void ObjectReader::readValue(const char*, const Json& v, Json& out) { out = v; }

}  // namespace korvel::base
