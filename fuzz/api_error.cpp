// The error text of a failed cloud answer, from any status and body.
#include "api/client.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvel::fuzz::Input in(data, size);
  const int status = 400 + in.takeByte() % 200;
  korvel::base::Error err = korvel::api::parseAPIError(status, in.rest());
  if (err.ok() || err.text().empty()) __builtin_trap();
  return 0;
}
