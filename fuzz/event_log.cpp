// The click log reader ("events.json") on any text, and its log written back.
#include "base/json.h"
#include "fuzz_input.h"
#include "project/click_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::Input in(data, size);
  auto log = korvel::base::DecodeRecord<korvel::project::EventLog>(in.rest());
  std::string written = korvel::base::DumpJson(log->toJson());
  if (!korvel::base::DecodeRecord<korvel::project::EventLog>(written).ok()) __builtin_trap();
  return 0;
}
