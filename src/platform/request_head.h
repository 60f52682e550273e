// platform/request_head.h: an HTTP request head read exactly as it was sent,
// before any lenient parser tidies it: what the bridge's front door checks
// (the exact Host and Origin) and how long a body it must wait for.
#pragma once

#include <string_view>

namespace korvel::platform {

// True when `head` (ending with its empty line) has no NUL, no line ending
// but CRLF, no folded line, exactly one Host header whose value is `host`
// and at most one Origin, whose value is `origin` unless that is empty. A
// value is taken as "Name: value" or "Name:value", nothing around it.
bool HeadIsExact(std::string_view head, std::string_view host, std::string_view origin);

// The length of the body `head` announces by Content-Length: 0 without one,
// -1 when the head cannot tell it (chunked, a repeated, malformed or spaced
// length header).
long long AnnouncedBodyLength(std::string_view head);

}  // namespace korvel::platform
