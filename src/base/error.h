// base/error.h: errors as values. An Error carries the user-facing text (which
// already holds any wrapped cause) and a kind that survives wrapping, so a
// caller can tell a cancellation from a failure however deep it came from.
// It may also carry a technical detail (the failing address, a library's own
// words) for the diagnostics line on standard error, never for the page.
// Error and Result are [[nodiscard]]: an error dropped on purpose goes through
// `IgnoreError(call(), "why nothing is lost")`, the one way to drop one, so
// every drop can be found by its name and says why (scripts/check-drops.py
// keeps `(void)` casts out of src/).
#pragma once

#include <fmt/printf.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace korvel::base {

enum class ErrorKind { None, Other, Canceled, DeadlineExceeded, NotFound };

class [[nodiscard]] Error {
 public:
  Error() = default;  // no error
  explicit Error(std::string text, ErrorKind kind = ErrorKind::Other)
      : text_(std::move(text)), kind_(kind == ErrorKind::None ? ErrorKind::Other : kind) {}

  // True when this holds an error, so `if (err) return err;` passes it on.
  explicit operator bool() const { return kind_ != ErrorKind::None; }
  bool ok() const { return kind_ == ErrorKind::None; }
  const std::string& text() const { return text_; }
  ErrorKind kind() const { return kind_; }
  bool isCanceled() const { return kind_ == ErrorKind::Canceled; }
  bool isDeadline() const { return kind_ == ErrorKind::DeadlineExceeded; }
  // Canceled or past its deadline: the job was stopped rather than failed.
  bool isContextEnd() const { return isCanceled() || isDeadline(); }
  bool isNotFound() const { return kind_ == ErrorKind::NotFound; }

  // The technical detail for diagnostics; empty when there is none.
  const std::string& detail() const { return detail_; }
  Error withDetail(std::string detail) const {
    Error e = *this;
    e.detail_ = std::move(detail);
    return e;
  }

  bool operator==(const Error& o) const { return kind_ == o.kind_ && text_ == o.text_; }

 private:
  std::string text_;
  std::string detail_;
  ErrorKind kind_ = ErrorKind::None;
};

namespace detail {
inline std::string formatArg(const Error& e) { return e.text(); }
template <typename T>
decltype(auto) formatArg(const T& v) {
  return v;
}
inline std::string firstDetail() { return {}; }
template <typename T, typename... Rest>
std::string firstDetail(const T& first, const Rest&... rest) {
  if constexpr (std::is_same_v<T, Error>) {
    if (!first.detail().empty()) return first.detail();
  }
  return firstDetail(rest...);
}
inline ErrorKind firstKind() { return ErrorKind::None; }
template <typename T, typename... Rest>
ErrorKind firstKind(const T& first, const Rest&... rest) {
  if constexpr (std::is_same_v<T, Error>) {
    if (!first.ok()) return first.kind();
  }
  return firstKind(rest...);
}
std::string wrapVerbs(std::string_view format);
}  // namespace detail

// Formats an error with a printf-style format in which "%w" stands for a
// wrapped Error's text. The result takes the kind of the first wrapped error
// that holds one, so "error x: %w" of a cancellation is still a cancellation,
// and the technical detail of the first wrapped error that has one.
template <typename... Args>
Error Errorf(std::string_view format, const Args&... args) {
  ErrorKind kind = detail::firstKind(args...);
  std::string text = fmt::sprintf(detail::wrapVerbs(format), detail::formatArg(args)...);
  return Error(std::move(text), kind == ErrorKind::None ? ErrorKind::Other : kind)
      .withDetail(detail::firstDetail(args...));
}

// Why an error is dropped, written where it is dropped: a text literal that
// is not empty.
struct IgnoreReason {
  template <std::size_t N>
  consteval IgnoreReason(const char (&text)[N]) : why(text) {  // NOLINT(google-explicit-constructor)
    static_assert(N > 1, "an ignored error says why it may be ignored");
  }
  std::string_view why;
};

// Drops an error on purpose (see the top of this file). Result<T> has its own
// overload in base/result.h.
inline void IgnoreError(const Error& /*dropped*/, IgnoreReason /*why*/) {}

}  // namespace korvel::base
