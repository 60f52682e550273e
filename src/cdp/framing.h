// cdp/framing.h: message framing of the DevTools pipe. Each message is one JSON
// text followed by a NUL byte; reads from the pipe cut messages anywhere, so the
// splitter keeps the unfinished tail until its NUL arrives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::cdp {

class FrameSplitter {
 public:
  // Adds bytes read from the pipe and answers the messages they completed.
  std::vector<std::string> Feed(std::string_view bytes);
  // Bytes of a message still waiting for its NUL.
  size_t pending() const { return partial_.size(); }

 private:
  std::string partial_;
};

// The bytes written to the pipe for one message.
std::string EncodeFrame(std::string_view json_text);

}  // namespace korvel::cdp
