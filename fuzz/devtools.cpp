// The DevTools pipe: bytes cut into reads anywhere, split into messages at
// their NUL, each message decoded as an answer, an event or nothing.
#include "cdp/framing.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvel::cdp;
  korvel::fuzz::Input in(data, size);
  const size_t readSize = 1 + in.takeByte();
  std::string_view bytes = in.rest();
  FrameSplitter splitter;
  size_t total = 0;
  while (!bytes.empty()) {
    std::string_view read = bytes.substr(0, readSize);
    bytes.remove_prefix(read.size());
    for (const auto& message : splitter.Feed(read)) {
      total += message.size() + 1;
      Message m = DecodeMessage(message);
      if (m.kind == Message::Kind::Event && m.method.empty()) __builtin_trap();
    }
  }
  if (total + splitter.pending() > in.rest().size()) __builtin_trap();
  return 0;
}
