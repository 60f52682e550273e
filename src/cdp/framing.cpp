#include "cdp/framing.h"

namespace korvel::cdp {

std::vector<std::string> FrameSplitter::Feed(std::string_view bytes) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t nul = bytes.find('\0', start);
    if (nul == std::string_view::npos) break;
    partial_.append(bytes.substr(start, nul - start));
    // Empty frames carry nothing; skip them rather than fail on them.
    if (!partial_.empty()) out.push_back(std::move(partial_));
    partial_.clear();
    start = nul + 1;
  }
  partial_.append(bytes.substr(start));
  return out;
}

std::string EncodeFrame(std::string_view json_text) {
  std::string out(json_text);
  out.push_back('\0');
  return out;
}

}  // namespace korvel::cdp
