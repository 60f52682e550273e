// base/error.h: errors as values. An Error carries the user-facing text (which
// already holds any wrapped cause) and a kind that survives wrapping, so a
// caller can tell a cancellation from a failure however deep it came from.
#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace korvel::base {

enum class ErrorKind { None, Other, Canceled, DeadlineExceeded, NotFound };

class Error {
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

  bool operator==(const Error& o) const { return kind_ == o.kind_ && text_ == o.text_; }

 private:
  std::string text_;
  ErrorKind kind_ = ErrorKind::None;
};

namespace detail {
inline std::string formatArg(const Error& e) { return e.text(); }
template <typename T>
decltype(auto) formatArg(const T& v) {
  return v;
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
// that holds one, so "error x: %w" of a cancellation is still a cancellation.
template <typename... Args>
Error Errorf(std::string_view format, const Args&... args) {
  ErrorKind kind = detail::firstKind(args...);
  std::string text = fmt::sprintf(detail::wrapVerbs(format), detail::formatArg(args)...);
  return Error(std::move(text), kind == ErrorKind::None ? ErrorKind::Other : kind);
}

}  // namespace korvel::base
