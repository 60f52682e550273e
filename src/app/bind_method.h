// app/bind_method.h: turns a member function of App into a bound method. The
// page sends the arguments as a JSON array in parameter order; each is decoded
// by the type of its parameter (texts, numbers, booleans, records, lists) and
// the result is encoded the same way. A result with an error rejects the call.
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/texts.h"
#include "base/json.h"
#include "base/result.h"
#include "base/text.h"
#include "platform/shell.h"

namespace korvel::app::binding {

// Decodes one argument; null reads as the empty value, as a missing key does.
// The argument is cleaned as it is decoded: a record by its own normalize step
// (base/json_fields.h), a text made only of spaces is the empty text, so the
// methods behind work on clean values.
template <typename T>
base::Error DecodeArg(const base::Json& value, T& out, const char* method, size_t index) {
  base::Json wrapper = base::Json::object({{"v", value}});
  base::ObjectReader reader(wrapper);
  reader.read("v", out);
  if (reader.error()) {
    return base::Errorf(kBadArgumentFmt, static_cast<int>(index + 1), method, reader.error());
  }
  if constexpr (std::is_same_v<T, std::string>) base::ClearIfBlank(out);
  return {};
}

template <typename T>
base::Json EncodeValue(const T& value) {
  base::Json wrapper = base::Json::object();
  base::put(wrapper, "v", value);
  return wrapper["v"];
}

template <typename T>
base::Result<base::Json> EncodeResult(T&& result) {
  using R = std::decay_t<T>;
  if constexpr (std::is_same_v<R, base::Error>) {
    if (result) return result;
    return base::Json(nullptr);
  } else if constexpr (requires {
                         result.ok();
                         result.value();
                         result.error();
                       }) {
    if (!result.ok()) return result.error();
    return EncodeValue(result.value());
  } else {
    return EncodeValue(result);
  }
}

template <typename Obj, typename Fn, typename... A, size_t... I>
base::Result<base::Json> Invoke(Obj& obj, Fn fn, [[maybe_unused]] const char* name,
                                [[maybe_unused]] const base::Json& args, std::index_sequence<I...>) {
  std::tuple<std::decay_t<A>...> values;
  base::Error err;
  ((err = err ? err : DecodeArg(args[I], std::get<I>(values), name, I)), ...);
  if (err) return err;
  using R = decltype((obj.*fn)(std::get<I>(values)...));
  if constexpr (std::is_void_v<R>) {
    (obj.*fn)(std::get<I>(values)...);
    return base::Json(nullptr);
  } else {
    return EncodeResult((obj.*fn)(std::get<I>(values)...));
  }
}

template <typename Obj, typename Fn, typename... A>
platform::BoundMethod MakeMethod(Obj& obj, const char* name, Fn fn) {
  return {name, [&obj, name, fn](const base::Json& args) -> base::Result<base::Json> {
            constexpr size_t count = sizeof...(A);
            if (!args.is_array() || args.size() != count) {
              return base::Error(fmt::format("{}: se esperaban {} argumentos y llegaron {}", name, count,
                                             args.is_array() ? args.size() : 0));
            }
            return Invoke<Obj, Fn, A...>(obj, fn, name, args, std::index_sequence_for<A...>{});
          }};
}

// bind(app, "Name", &App::Name): one entry of the method table.
template <typename Obj, typename R, typename... A>
platform::BoundMethod bind(Obj& obj, const char* name, R (Obj::*fn)(A...)) {
  return MakeMethod<Obj, R (Obj::*)(A...), A...>(obj, name, fn);
}
template <typename Obj, typename R, typename... A>
platform::BoundMethod bind(Obj& obj, const char* name, R (Obj::*fn)(A...) const) {
  return MakeMethod<Obj, R (Obj::*)(A...) const, A...>(obj, name, fn);
}

}  // namespace korvel::app::binding
