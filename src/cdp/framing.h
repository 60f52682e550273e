// cdp/framing.h: message framing of the DevTools pipe. Each message is one JSON
// text followed by a NUL byte; reads from the pipe cut messages anywhere, so the
// splitter keeps the unfinished tail until its NUL arrives. DecodeMessage reads
// one message the browser sent; text the browser should never send (damaged,
// too deep, numbers out of range) decodes as nothing, never as a throw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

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

// One message from the browser: the answer to a command, or an event.
struct Message {
  enum class Kind { Ignored, Answer, Event };
  Kind kind = Kind::Ignored;
  int64_t id = 0;  // answers: the command's id
  bool refused = false;  // answers: `body` is the browser's "error" object
  base::Json body;  // answers: "result" (an object when absent) or "error"
  std::string method;  // events
  std::string session_id;  // events: "" for the browser's own
  base::Json params;  // events: an object when absent
};
Message DecodeMessage(std::string_view text);

// The bytes written to the pipe for one message.
std::string EncodeFrame(std::string_view json_text);

}  // namespace korvel::cdp
