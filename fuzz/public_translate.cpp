// The answers of the two public translation services, as any server could send them.
#include "dubbing/public_translate.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvel::dubbing;
  korvel::fuzz::Input in(data, size);
  const size_t sent = 1 + in.takeByte() % 8;
  auto google = ParseGoogleBatchAnswer(200, in.rest(), sent);
  if (google.ok() && google->size() != sent) __builtin_trap();
  (void)ParseMyMemoryAnswer(200, in.rest());
  return 0;
}
