#include "base/json.h"

#include "base/files.h"

namespace korvel::base {

Result<Json> ParseJson(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    return Error(fmt::format("json inválido: {}", e.what()));
  }
}

std::string DumpJson(const Json& j, int indent) {
  return j.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::string DumpJsonCompact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

Result<Json> ReadJsonFile(const std::string& path) {
  TRY(std::string text, ReadFile(path));
  return ParseJson(text);
}

Error WriteJsonFile(const std::string& path, const Json& j, unsigned perms) {
  return WriteFileAtomic(path, DumpJson(j), perms);
}

Json RealJson(double v) {
  if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9007199254740992.0) {
    return static_cast<int64_t>(v);
  }
  if (!std::isfinite(v)) return 0;
  return v;
}

void put(Json& j, const char* key, const std::string& v) { j[key] = v; }
void put(Json& j, const char* key, const char* v) { j[key] = std::string(v ? v : ""); }
void put(Json& j, const char* key, double v) { j[key] = RealJson(v); }
void put(Json& j, const char* key, int v) { j[key] = v; }
void put(Json& j, const char* key, int64_t v) { j[key] = v; }
void put(Json& j, const char* key, bool v) { j[key] = v; }

ObjectReader::ObjectReader(const Json& j) : j_(j) {}

const Json* ObjectReader::find(const char* key) const {
  if (!j_.is_object()) return nullptr;
  auto it = j_.find(key);
  if (it == j_.end() || it->is_null()) return nullptr;
  return &*it;
}

void ObjectReader::typeError(const char* key, const char* want) {
  note(Error(fmt::format("json: el campo \"{}\" no es de tipo {}", key, want)));
}

void ObjectReader::read(const char* key, std::string& out) {
  const Json* v = find(key);
  if (!v) return;
  if (!v->is_string()) return typeError(key, "texto");
  out = v->get<std::string>();
}

void ObjectReader::read(const char* key, double& out) {
  const Json* v = find(key);
  if (!v) return;
  if (!v->is_number()) return typeError(key, "número");
  out = v->get<double>();
}

void ObjectReader::read(const char* key, int64_t& out) {
  const Json* v = find(key);
  if (!v) return;
  if (v->is_number_integer()) {
    out = v->get<int64_t>();
    return;
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
      out = static_cast<int64_t>(d);
      return;
    }
  }
  typeError(key, "entero");
}

void ObjectReader::read(const char* key, int& out) {
  int64_t wide = out;
  Error before = err_;
  read(key, wide);
  if (err_ == before) out = static_cast<int>(wide);
}

void ObjectReader::read(const char* key, bool& out) {
  const Json* v = find(key);
  if (!v) return;
  if (!v->is_boolean()) return typeError(key, "booleano");
  out = v->get<bool>();
}

void ObjectReader::read(const char* key, Json& out) {
  const Json* v = find(key);
  if (!v) return;
  out = *v;
}

}  // namespace korvel::base
