// base/result.h: Result<T>, a value and an error together. Many operations
// answer a partial value along with an error (a dub saved with the clips made
// before a failure), so both are always present; `ok()` tells which holds.
#pragma once

#include <utility>

#include "base/error.h"

namespace korvel::base {

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error error) : value_(), error_(std::move(error)) {}  // NOLINT
  Result(T value, Error error) : value_(std::move(value)), error_(std::move(error)) {}

  bool ok() const { return error_.ok(); }
  const Error& error() const& { return error_; }
  Error error() && { return std::move(error_); }

  T& value() & { return value_; }
  const T& value() const& { return value_; }
  T value() && { return std::move(value_); }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }

 private:
  T value_;
  Error error_;
};

// Drops a result and its error on purpose, saying why (base/error.h).
template <typename T>
void IgnoreError(const Result<T>& /*dropped*/, IgnoreReason /*why*/) {}

}  // namespace korvel::base

#define KORVEL_CONCAT_INNER_(a, b) a##b
#define KORVEL_CONCAT_(a, b) KORVEL_CONCAT_INNER_(a, b)

// TRY(auto x, expr): evaluates a Result; on error returns the error from the
// enclosing function, otherwise binds the value.
#define TRY(decl, expr) TRY_IMPL_(KORVEL_CONCAT_(try_result_, __LINE__), decl, expr)
#define TRY_IMPL_(tmp, decl, expr)              \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return std::move(tmp).error(); \
  decl = std::move(tmp).value()

// RETURN_IF_ERROR(expr): evaluates an Error and returns it when it holds one.
#define RETURN_IF_ERROR(expr)                   \
  do {                                          \
    ::korvel::base::Error korvel_err_ = (expr); \
    if (korvel_err_) return korvel_err_;        \
  } while (0)
