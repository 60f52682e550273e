// The one JSON parser of the studio: any text is a tree or a "json dañado"
// error, and every tree it gives can be written out again.
#include "base/json.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::Input in(data, size);
  auto parsed = korvel::base::ParseJson(in.rest());
  if (parsed.ok()) {
    std::string again = korvel::base::DumpJsonCompact(*parsed);
    if (!korvel::base::ParseJson(again).ok()) __builtin_trap();  // what we write we must read
  } else if (parsed.error().text().rfind("json dañado", 0) != 0) {
    __builtin_trap();
  }
  return 0;
}
