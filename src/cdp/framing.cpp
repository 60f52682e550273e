/*
 * Turns pipe bytes into messages and commands into frames. Feed cuts the stream at its NUL bytes,
 * DecodeMessage sorts each text into an answer, an event or nothing, and EncodeFrame adds the NUL
 * on the way out.
 */
#include "cdp/framing.h"

namespace korvel::cdp {

std::vector<std::string> FrameSplitter::Feed(std::string_view bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    // Only the new bytes are searched, as partial_ never holds a NUL. Feeding "ab" and then "c",
    // NUL, "d" yields "abc" and leaves "d" waiting.
    size_t nul = bytes.find('\0', start);
    if (nul == std::string_view::npos) break;
    partial_.append(bytes.substr(start, nul - start));
    // Empty frames carry nothing; skip them rather than fail on them.
    if (!partial_.empty()) out.push_back(std::move(partial_));
    // A moved-from string has an unspecified value, so it is emptied before the next message is
    // added.
    partial_.clear();
    start = nul + 1;
  }
  partial_.append(bytes.substr(start));
  return out;
}

Message DecodeMessage(std::string_view text) {
  Message m;
  auto parsed = base::ParseJson(text);
  if (!parsed.ok() || !parsed->is_object()) return m;  // nothing can be matched to it
  base::Json& msg = parsed.value();
  auto field = [&](const char* key) -> base::Json* {
    auto it = msg.find(key);
    return it == msg.end() ? nullptr : &*it;
  };
  auto text_of = [&](const char* key) {
    base::Json* v = field(key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  };
  // Our ids count up from 1; anything else matches no command.
  if (base::Json* id = field("id"); id && id->is_number_unsigned()) {
    m.kind = Message::Kind::Answer;
    // An id above INT64_MAX becomes 0, which no command uses, instead of wrapping to a negative
    // number.
    m.id = id->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? 0 : id->get<int64_t>();
    if (base::Json* error = field("error")) {
      m.refused = true;
      m.body = std::move(*error);
    } else if (base::Json* result = field("result")) {
      m.body = std::move(*result);
    } else {
      m.body = base::Json::object();
    }
    return m;
  }
  m.method = text_of("method");
  if (m.method.empty()) return m;
  m.kind = Message::Kind::Event;
  m.session_id = text_of("sessionId");
  base::Json* params = field("params");
  m.params = params ? std::move(*params) : base::Json::object();
  return m;
}

std::string EncodeFrame(std::string_view json_text) {
  std::string out(json_text);
  out.push_back('\0');
  return out;
}

}  // namespace korvel::cdp
