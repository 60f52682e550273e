// fuzz/fuzz_input.h: what every fuzz target shares: the input as text, and a
// way to take small choices (which record, which status) from its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : text_(reinterpret_cast<const char*>(data), size) {}
  // The first byte (0 when there is none), taken off the text.
  uint8_t takeByte() {
    if (text_.empty()) return 0;
    auto b = static_cast<uint8_t>(text_.front());
    text_.remove_prefix(1);
    return b;
  }
  std::string_view rest() const { return text_; }

 private:
  std::string_view text_;
};

}  // namespace korvel::fuzz
