// api/http_client.h: the studio's HTTP client on libcurl. One total time limit
// per request (connection, upload and download together), cancellation through
// base::Context, connections kept and reused between calls from any thread, TLS
// always verified, multipart forms streamed from disk, response bodies read up
// to a limit the caller gives. Transport failures come back as Errors whose text
// says what happened; an HTTP error status is not a transport failure.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/result.h"

namespace korvel::api {

using Headers = std::vector<std::pair<std::string, std::string>>;

// A multipart/form-data body. File parts carry the last element of their path as
// file name and "application/octet-stream"; text parts only their disposition.
class MultipartBody {
 public:
  struct Part {
    std::string name;
    std::string text;  // text parts
    std::string file_path;  // file parts
    bool is_file = false;
  };
  void AddText(std::string name, std::string value);
  // The file is read while the request is sent; callers check it can be opened.
  void AddFile(std::string name, std::string path);
  const std::vector<Part>& parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;  // sent when non-empty (and no multipart)
  std::optional<MultipartBody> multipart;  // sets its own Content-Type with a random boundary
  int64_t max_body_bytes = -1;  // read at most this much of the answer; -1: all
  int64_t max_error_body_bytes = -1;  // the same for answers of status 400 and above
  // With a limit: an answer longer than max_body_bytes is an error instead of
  // a cut body (a JSON answer cut short is no answer).
  bool refuse_longer_body = false;
  // When set, a successful answer's body goes to this file instead of `body`:
  // written to a temporary name beside it and renamed when whole, so a download
  // costs no memory and a cut or refused one leaves nothing. A body longer than
  // max_body_bytes is always refused here.
  std::string save_to;
  // This request's own total limit instead of the client's (0: the client's).
  std::chrono::milliseconds time_limit{0};
  // For uploads of a whole video: no total limit (a long file on a slow line
  // takes what it takes), but the request fails once no byte has moved either
  // way for this long (0: off).
  std::chrono::milliseconds stall_limit{0};
  // Where a redirect may lead. Requests that carry credentials in their body
  // (log-in, pairing) follow none: a redirect is an error naming the new host.
  // Others follow only within their own origin (scheme, host and port), so
  // nothing a request carries reaches another server.
  enum class Redirects { kSameOrigin, kNever };
  Redirects redirects = Redirects::kSameOrigin;
};

struct HttpResponse {
  int status = 0;
  Headers headers;  // of the final answer, in the order received
  std::string body;  // possibly cut at the request's limit; empty when saved to a file
  bool truncated = false;
  // Where a redirect answer (3xx with Location) points, made absolute; "" otherwise.
  std::string redirect_url;
  // The first header of that name (letter case ignored); "" when absent.
  std::string Header(std::string_view name) const;
};

class HttpClient {
 public:
  using Duration = std::chrono::milliseconds;
  explicit HttpClient(Duration timeout);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The total limit of each request; changing it affects requests started later.
  void SetTimeout(Duration timeout) { timeout_ms_.store(timeout.count()); }
  Duration Timeout() const { return Duration(timeout_ms_.load()); }

  // Sends one request, following its redirects as `req.redirects` allows. The
  // error is a transport failure or a refused redirect; with it the context's
  // own error when the context ended first (the transfer is abandoned at once).
  base::Result<HttpResponse> Do(const base::Context& ctx, const HttpRequest& req) const;

  // Whether a request to `url` can be built at all: an absolute http or https
  // address. The error names the address.
  static base::Error CheckURL(const std::string& url);
  // Whether a request carrying secrets may go to `url`: https, or plain http
  // only to this machine (127.0.0.0/8, ::1, localhost), which is where the
  // development cloud runs. The error says why in the user's words.
  static base::Error CheckSecureURL(const std::string& url);

  struct Pool;

 private:
  // One exchange, no redirect followed.
  base::Result<HttpResponse> doOnce(const base::Context& ctx, const HttpRequest& req) const;

  std::atomic<int64_t> timeout_ms_;
  std::unique_ptr<Pool> pool_;
};

// Whether two addresses have the same scheme, host and port (an address
// without a port has its scheme's).
bool SameOrigin(const std::string& a, const std::string& b);

// Percent-encodes a query value (RFC 3986 unreserved characters kept).
std::string QueryEscape(std::string_view s);

}  // namespace korvel::api
