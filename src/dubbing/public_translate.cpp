/*
 * Translates text through two public web services, one taking a batch of blocks and the other a
 * single text. Each runner builds its request, sends it under its own time limit and passes the
 * status and body to the matching parser. A batch travels as one string with markers between the
 * blocks, and its parser cuts the answer at those markers, so both sides depend on the same
 * constants. Failures come back as error results; nothing is retried here.
 */
#include "dubbing/public_translate.h"

#include <fmt/printf.h>

#include <chrono>

#include "base/json.h"
#include "base/text.h"
#include "project/dub_folders.h"

namespace korvel::dubbing {

using base::Error;
using base::Errorf;
using base::Result;

namespace {

constexpr const char* kGoogleUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 "
    "Safari/537.36";
constexpr const char* kMyMemoryUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)";

// Separators go between texts, not after the last: n texts carry n - 1 markers, which split back
// into n pieces. "a" and "b" become "a", a marker line, "b".
std::string joinTexts(const std::vector<std::string>& texts) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += kBatchSeparator;
    out += texts[i];
  }
  return out;
}

// Empty pieces are kept, so positions still match the blocks, and a text without sep comes back as
// one piece. sep must not be empty, or from would never move forward.
std::vector<std::string> splitAt(const std::string& text, std::string_view sep) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(sep, from);
    if (at == std::string::npos) {
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, at - from));
    from = at + sep.size();
  }
}

Result<api::HttpResponse> send(const base::Context& ctx, const api::HttpClient& http, const api::HttpRequest& req,
                               int limitSec) {
  auto [limited, cancel] = base::Context::WithTimeout(ctx, std::chrono::seconds(limitSec));
  auto answer = http.Do(limited, req);
  // The answer is held until cancel() has run, so the limited context is ended after a failed
  // request too.
  cancel();
  return answer;
}

}  // namespace

// Just the bare "zh" is mapped; a code that still has a region after normalising passes through
// unchanged.
std::string providerLangCode(const std::string& code) {
  std::string c = project::sanitizeLangCode(code);
  return c == "zh" ? "zh-CN" : c;
}

api::HttpRequest GoogleBatchRequest(const std::string& baseURL, const std::string& source, const std::string& target,
                                    const std::vector<std::string>& texts) {
  api::HttpRequest req;
  req.method = "POST";
  req.url = fmt::sprintf("%s/translate_a/single?client=gtx&sl=%s&tl=%s&dt=t", baseURL,
                         api::QueryEscape(providerLangCode(source)), api::QueryEscape(providerLangCode(target)));
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                 {"User-Agent", kGoogleUserAgent}};
  // Escaping keeps the line feeds around the markers, and any "&" or "=" in a text, from being
  // read as form syntax.
  req.body = "q=" + api::QueryEscape(joinTexts(texts));
  req.max_body_bytes = kGoogleBodyLimit;
  req.max_error_body_bytes = kGoogleBodyLimit;
  return req;
}

Result<std::vector<std::string>> ParseGoogleBatchAnswer(int status, std::string_view body, size_t sent) {
  // Checked before parsing, because an error answer need not be JSON.
  if (status >= 400) return Errorf("google translate HTTP %d", status);
  TRY(base::Json parsed, base::ParseJson(body));
  if (!parsed.is_array()) return Error("json: se esperaba una lista en la respuesta de google translate");
  if (parsed.empty()) return Error("respuesta vacía de google translate");
  if (!parsed[0].is_array()) return Error("formato inesperado de google translate");
  std::string joined;
  // The translation arrives in fragments whose borders need not be those of the blocks, so they
  // are joined before any marker is searched. Entries that do not begin with a string are skipped.
  for (const auto& entry : parsed[0]) {
    if (entry.is_array() && !entry.empty() && entry[0].is_string()) joined += entry[0].get<std::string>();
  }
  joined = base::TrimSpace(joined);
  if (joined.empty()) return Error("traducción vacía");
  // The service may space out the marker or lower its case. These two forms are turned back;
  // another variant stays in the text and makes the count below fail.
  joined = base::ReplaceAll(joined, "@@@ KRVSEP @@@", kBatchMarker);
  joined = base::ReplaceAll(joined, "@@@krvsep@@@", kBatchMarker);
  std::vector<std::string> pieces = splitAt(joined, kBatchMarker);
  // Blocks are matched to their sources by position alone. If three were sent and one marker was
  // lost, two pieces remain and it is unclear which were merged, so the whole batch fails.
  if (pieces.size() != sent) {
    return Errorf("desajuste de bloques traducidos (%d vs %d)", static_cast<int>(pieces.size()),
                  static_cast<int>(sent));
  }
  // Removes the line feeds that kBatchSeparator put around the marker. A block may end up empty
  // here without an error.
  for (auto& p : pieces) p = base::TrimSpace(p);
  return pieces;
}

api::HttpRequest MyMemoryRequest(const std::string& baseURL, const std::string& source, const std::string& target,
                                 const std::string& text) {
  api::HttpRequest req;
  req.method = "GET";
  // The escaped text is an argument, not part of the format, so its percent signs are not read as
  // conversions.
  req.url = fmt::sprintf("%s/get?q=%s&langpair=%s|%s", baseURL, api::QueryEscape(text),
                         api::QueryEscape(providerLangCode(source)), api::QueryEscape(providerLangCode(target)));
  req.headers = {{"User-Agent", kMyMemoryUserAgent}};
  req.max_body_bytes = kMyMemoryBodyLimit;
  req.max_error_body_bytes = kMyMemoryBodyLimit;
  return req;
}

Result<std::string> ParseMyMemoryAnswer(int status, std::string_view body) {
  if (status >= 400) return Errorf("mymemory HTTP %d", status);
  TRY(base::Json parsed, base::ParseJson(body));
  if (!parsed.is_object()) return Error("json: se esperaba un objeto en la respuesta de mymemory");
  base::ObjectReader r(parsed);
  // The service reports a status of its own inside the body: an HTTP 200 with responseStatus 403
  // is still an error.
  int responseStatus = 0;
  base::Json data;
  r.read("responseStatus", responseStatus);
  r.read("responseData", data);
  std::string translated;
  if (data.is_object()) {
    base::ObjectReader d(data);
    d.read("translatedText", translated);
    // Errors of the inner object are passed to r, so one check below covers both levels.
    r.note(d.error());
  } else if (!data.is_null()) {
    r.note(Error("json: responseData no es un objeto"));
  }
  if (!r.error().ok()) return r.error();
  if (responseStatus >= 400) return Errorf("mymemory status %d", responseStatus);
  translated = base::TrimSpace(translated);
  if (translated.empty()) return Error("mymemory devolvió traducción vacía");
  return translated;
}

Result<std::vector<std::string>> translateGoogleBatch(const base::Context& ctx, const api::HttpClient& http,
                                                      const std::string& baseURL, const std::string& source,
                                                      const std::string& target,
                                                      const std::vector<std::string>& texts) {
  // Joining no texts would give an empty query, and splitting its answer could never yield zero
  // pieces.
  if (texts.empty()) return std::vector<std::string>{};
  // The texts go back as they came, untrimmed, unlike those from a parsed answer.
  if (providerLangCode(source) == providerLangCode(target)) return texts;
  TRY(api::HttpResponse answer, send(ctx, http, GoogleBatchRequest(baseURL, source, target, texts), kGoogleTimeoutSec));
  return ParseGoogleBatchAnswer(answer.status, answer.body, texts.size());
}

Result<std::string> translateMyMemoryOne(const base::Context& ctx, const api::HttpClient& http,
                                         const std::string& baseURL, const std::string& source,
                                         const std::string& target, const std::string& text) {
  std::string trimmed = base::TrimSpace(text);
  // A blank text has to be caught before sending, since the parser treats an empty translation as
  // a failure.
  if (trimmed.empty()) return std::string();
  if (providerLangCode(source) == providerLangCode(target)) return trimmed;
  TRY(api::HttpResponse answer,
      send(ctx, http, MyMemoryRequest(baseURL, source, target, trimmed), kMyMemoryTimeoutSec));
  return ParseMyMemoryAnswer(answer.status, answer.body);
}

}  // namespace korvel::dubbing
