// A request head as the bridge's front door reads it, from any bytes: the
// exact Host and Origin check and the announced body length.
#include <string_view>

#include "fuzz_input.h"
#include "platform/request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::Input in(data, size);
  const bool posting = in.takeByte() & 1;
  const std::string_view head = in.rest();
  const bool exact = korvel::platform::HeadIsExact(head, "127.0.0.1:8080", posting ? "http://127.0.0.1:8080" : "");
  // An exact head never carries what a lenient parser would cut or fold.
  if (exact && head.find('\0') != std::string_view::npos) __builtin_trap();
  if (korvel::platform::AnnouncedBodyLength(head) < -1) __builtin_trap();
  return 0;
}
