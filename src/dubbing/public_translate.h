// dubbing/public_translate.h: the two public translation services used when
// the cloud cannot translate. The Google Translate web endpoint takes every
// block of a script in one request (blocks joined by a separator line); MyMemory
// translates one block per request as the fall-back. Requests and answers are
// built and read by pure functions; the runners only send them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_client.h"
#include "base/context.h"
#include "base/result.h"

namespace korvel::dubbing {

inline constexpr const char* kBatchMarker = "@@@KRVSEP@@@";
inline constexpr const char* kBatchSeparator = "\n@@@KRVSEP@@@\n";
inline constexpr int64_t kGoogleBodyLimit = 524288;
inline constexpr int64_t kMyMemoryBodyLimit = 131072;
inline constexpr int kGoogleTimeoutSec = 20;
inline constexpr int kMyMemoryTimeoutSec = 15;

// The code the public services understand: the normalised code, "zh" as "zh-CN".
std::string providerLangCode(const std::string& code);

// POST <base>/translate_a/single with the joined texts as the form field "q".
api::HttpRequest GoogleBatchRequest(const std::string& baseURL, const std::string& source, const std::string& target,
                                    const std::vector<std::string>& texts);
// The translated blocks of a batch answer of `sent` blocks, trimmed.
base::Result<std::vector<std::string>> ParseGoogleBatchAnswer(int status, std::string_view body, size_t sent);

// GET <base>/get?q=..&langpair=src|tgt for one text.
api::HttpRequest MyMemoryRequest(const std::string& baseURL, const std::string& source, const std::string& target,
                                 const std::string& text);
base::Result<std::string> ParseMyMemoryAnswer(int status, std::string_view body);

// One request for all texts; equal provider codes answer a copy without one.
base::Result<std::vector<std::string>> translateGoogleBatch(const base::Context& ctx, const api::HttpClient& http,
                                                            const std::string& baseURL, const std::string& source,
                                                            const std::string& target,
                                                            const std::vector<std::string>& texts);
// One text; a blank text or equal provider codes answer without a request.
base::Result<std::string> translateMyMemoryOne(const base::Context& ctx, const api::HttpClient& http,
                                               const std::string& baseURL, const std::string& source,
                                               const std::string& target, const std::string& text);

}  // namespace korvel::dubbing
