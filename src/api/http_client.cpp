#include "api/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "api/texts.h"
#include "base/files.h"
#include "base/text.h"

namespace korvel::api {

using base::Error;
using base::Errorf;
using base::Result;

void MultipartBody::AddText(std::string name, std::string value) {
  parts_.push_back(Part{std::move(name), std::move(value), "", false});
}

// Only the path is kept. libcurl reads the file while Do() sends the form, so it must still exist
// then.
void MultipartBody::AddFile(std::string name, std::string path) {
  parts_.push_back(Part{std::move(name), "", std::move(path), true});
}

// The first match wins when a header is repeated, and a missing header looks the same as an empty
// one. After redirects these are the headers of the last answer, because onHeader drops the
// earlier sets.
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (base::EqualFoldAscii(k, name)) return v;
  }
  return "";
}

// Form encoding for query values, with "+" for a space, so it does not suit path segments. It
// works on bytes: "ñ" in UTF-8 becomes "%C3%B1".
std::string QueryEscape(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  // The unsigned type matters: a byte above 127 held in a signed char would be negative and index
  // outside the hex table.
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

namespace {

// Several threads may arrive here first, and the static address checks can run before any client
// exists, so each entry point calls this and the flag lets one of them do the work.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Loopback never goes through a proxy, whatever the environment says.
std::string noProxyList() {
  std::string list = "127.0.0.1,localhost,::1";
  // The list given to libcurl replaces the environment's own, so that value has to be carried
  // over. The first non-empty variable wins: "intranet" becomes "intranet," followed by the
  // loopback names.
  for (const char* var : {"no_proxy", "NO_PROXY"}) {
    if (const char* v = std::getenv(var); v && *v) return std::string(v) + "," + list;
  }
  return list;
}

std::string formatMegabytes(int64_t bytes) { return fmt::format("{:g} MB", static_cast<double>(bytes) / 1048576.0); }

std::string formatSeconds(int64_t ms) { return fmt::format("{:g} s", static_cast<double>(ms) / 1000.0); }

}  // namespace

// One transfer lane: an easy handle and the multi handle that drives it. The
// multi handle keeps the lane's connections, so a lane taken from the pool
// reuses the connection of an earlier request to the same server. DNS answers
// and TLS sessions are shared by all lanes.
struct Lane {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  // Either handle can be null when libcurl fails; Pool::take tests both before handing the lane
  // out.
  Lane() : easy(curl_easy_init()), multi(curl_multi_init()) {}
  ~Lane() {
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
  // A copy would free the same handles twice.
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;
};

// Lanes at work belong to their Do() call and are not listed here, so kMaxIdle bounds the lanes
// kept for later, not the number of simultaneous requests.
struct HttpClient::Pool {
  std::mutex mu;
  std::vector<std::shared_ptr<Lane>> idle;
  CURLSH* share = nullptr;
  // One mutex for each kind of shared data; libcurl passes the kind as the index, so work on DNS
  // entries does not wait for TLS sessions.
  std::mutex share_locks[CURL_LOCK_DATA_LAST];
  static constexpr size_t kMaxIdle = 16;

  Pool() {
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Pool::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Pool::unlock);
    // libcurl hands this pointer back to the lock callbacks, so the pool must not move while the
    // share exists.
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Pool() {
    idle.clear();  // lanes use the share: they go first
    curl_share_cleanup(share);
  }
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Pool*>(user)->share_locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Pool*>(user)->share_locks[data].unlock(); }

  std::shared_ptr<Lane> take() {
    {
      std::lock_guard lock(mu);
      if (!idle.empty()) {
        // Takes the lane returned last, whose connections have been idle the shortest time and are
        // the likeliest to be still open.
        auto lane = std::move(idle.back());
        idle.pop_back();
        return lane;
      }
    }
    // Built outside the mutex, so creating handles does not hold up threads that take or return
    // lanes.
    auto lane = std::make_shared<Lane>();
    if (!lane->easy || !lane->multi) return nullptr;
    return lane;
  }
  void give(std::shared_ptr<Lane> lane) {
    std::lock_guard lock(mu);
    // Beyond 16 idle lanes this one is dropped, and its connections close with its last owner.
    if (idle.size() < kMaxIdle) idle.push_back(std::move(lane));
  }
};

// The global setup must come before the pool, whose constructor already creates a libcurl share.
HttpClient::HttpClient(Duration timeout) : timeout_ms_(timeout.count()) {
  globalInit();
  pool_ = std::make_unique<Pool>();
}

// Defined after Pool because destroying the pool needs its full type.
HttpClient::~HttpClient() = default;

Error HttpClient::CheckURL(const std::string& url) {
  globalInit();
  CURLU* u = curl_url();
  if (!u) return Error("no se pudo preparar la solicitud");
  CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
  std::string scheme;
  if (rc == CURLUE_OK) {
    char* s = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) scheme = base::ToLowerAscii(s);
    curl_free(s);
  }
  curl_url_cleanup(u);
  if (rc != CURLUE_OK) return Errorf(kInvalidURLFmt, url, curl_url_strerror(rc));
  if (scheme != "http" && scheme != "https") {
    return Errorf(kHttpOnlyFmt, url);
  }
  return Error();
}

namespace {

// The scheme (lower case) and host of an absolute address; empty when it does not parse.
std::pair<std::string, std::string> schemeAndHost(const std::string& url) {
  globalInit();
  std::pair<std::string, std::string> out;
  CURLU* u = curl_url();
  if (!u) return out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* s = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK && s) out.first = base::ToLowerAscii(s);
    curl_free(s);
    char* h = nullptr;
    if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) out.second = base::ToLowerAscii(h);
    curl_free(h);
  }
  curl_url_cleanup(u);
  return out;
}

// Judges the text alone and resolves no names: "localhost", the IPv4 block whose first byte is
// 127, and the IPv6 loopback pass. Another name that happens to point at this machine does not.
bool loopbackHost(std::string host) {
  if (host == "localhost") return true;
  // An IPv6 host comes in brackets, which inet_pton does not accept: "[::1]" becomes "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  in_addr v4{};
  // The address is in network order; after ntohl the top byte is the first number of the dotted
  // form.
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace

Error HttpClient::CheckSecureURL(const std::string& url) {
  RETURN_IF_ERROR(CheckURL(url));
  auto [scheme, host] = schemeAndHost(url);
  if (scheme == "https") return Error();
  if (scheme == "http" && loopbackHost(host)) return Error();
  return Errorf(kInsecureURLFmt, url);
}

namespace {

// What the callbacks share with Do(). They run inside curl_multi_perform on Do's own thread, so no
// lock is needed. A negative limit means none, and a negative file means the body stays in memory.
struct Transfer {
  HttpResponse resp;
  int64_t max_body = -1;
  int64_t max_error_body = -1;
  CURL* easy = nullptr;
  bool stopped_at_limit = false;
  int64_t content_length = -1;  // of the answer being read, when it says
  int file = -1;  // where a successful body goes, when saved
  int64_t saved = 0;
  int file_errno = 0;
};

// Writes one piece of a saved body; false (with the reason kept) when it cannot.
bool saveChunk(Transfer* t, const char* data, size_t len) {
  // write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
  // interrupted call is simply repeated.
  while (len > 0) {
    ssize_t n = ::write(t->file, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of zero sets no errno, so EIO stands in: Do() recognises a disk failure by a
      // nonzero file_errno.
      t->file_errno = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    len -= static_cast<size_t>(n);
    t->saved += n;
  }
  return true;
}

size_t onHeader(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  // A new status line (after a redirect or "100 Continue") starts a new header set.
  if (base::StartsWith(line, "HTTP/")) {
    t->resp.headers.clear();
    t->content_length = -1;
    return size * n;
  }
  auto colon = line.find(':');
  // The blank line that closes the headers has no colon and passes through. Splitting at the first
  // colon keeps later ones, such as those of an address, in the value.
  if (colon != std::string_view::npos) {
    std::string key = base::TrimSpace(line.substr(0, colon));
    std::string value = base::TrimSpace(line.substr(colon + 1));
    if (base::EqualFoldAscii(key, "Content-Length")) {
      char* end = nullptr;
      long long v = std::strtoll(value.c_str(), &end, 10);
      // Text after the digits makes the length unknown. The number just sizes the buffer in
      // onBody; the limits count the bytes that really arrive.
      if (end && *end == '\0' && v >= 0) t->content_length = v;
    }
    if (!key.empty()) t->resp.headers.emplace_back(std::move(key), std::move(value));
  }
  return size * n;
}

size_t onBody(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  long status = 0;
  curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  int64_t limit = t->max_body;
  // The error limit applies only where it is tighter: with 32 MB for bodies and 4096 bytes for
  // errors, a 404 is read up to 4096 bytes.
  if (status >= 400 && t->max_error_body >= 0 && (limit < 0 || t->max_error_body < limit)) limit = t->max_error_body;
  // An error answer stays in memory even when a file was asked for, so the caller can read its
  // text.
  if (t->file >= 0 && status < 400) {
    // The piece that would cross the limit is not written at all, because Do() discards the
    // partial file anyway.
    if (limit >= 0 && t->saved + static_cast<int64_t>(len) > limit) {
      t->resp.truncated = true;
      t->stopped_at_limit = true;
      return 0;
    }
    return saveChunk(t, data, len) ? len : 0;
  }
  if (limit >= 0) {
    int64_t room = limit - static_cast<int64_t>(t->resp.body.size());
    // With a limit of 4096 and 4000 bytes held, a piece of 200 adds its first 96 and stops. A body
    // of exactly 4096 passes, since stopping takes at least one byte more.
    if (room <= 0 || static_cast<int64_t>(len) > room) {
      if (room > 0) t->resp.body.append(data, static_cast<size_t>(room));
      t->resp.truncated = true;
      t->stopped_at_limit = true;
      return 0;  // enough read: the rest of the answer is not wanted
    }
  }
  std::string& body = t->resp.body;
  // With a limit the buffer never grows past it, so a long answer costs the
  // limit, not the answer: one buffer of the announced length, or doubling
  // steps that stop at the limit. (A string's own growth may double past it.)
  if (limit >= 0 && body.size() + len > body.capacity()) {
    // With a limit of 32 MB, an announced 10 MB is reserved in one step. With no announced length,
    // a full 20 MB buffer asks for 40 and gets 32. The test above guarantees that the new piece
    // fits.
    int64_t want = t->content_length >= static_cast<int64_t>(body.size() + len)
                       ? t->content_length
                       : static_cast<int64_t>(std::max(body.capacity() * 2, body.size() + len));
    std::string bigger;
    bigger.reserve(static_cast<size_t>(std::min(want, limit)));
    bigger.append(body);
    body.swap(bigger);
  }
  body.append(data, len);
  return len;
}

// The user's sentence for a transport failure; libcurl's own words and the
// address go into the error's detail.
base::Error describe(const HttpRequest& req, CURLcode code, const char* detail, int64_t timeout_ms) {
  std::string d = detail && *detail ? detail : curl_easy_strerror(code);
  while (!d.empty() && (d.back() == '\n' || d.back() == '\r')) d.pop_back();
  std::string text;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      text = kNetNoHost;
      break;
    case CURLE_COULDNT_CONNECT:
      text = kNetNoAnswer;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      text = fmt::sprintf(kNetTimeoutFmt, formatSeconds(timeout_ms));
      break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      text = kNetInsecure;
      break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      text = kNetCut;
      break;
    case CURLE_READ_ERROR:
      text = kNetReadFile;
      break;
    default:
      text = kNetOther;
      break;
  }
  return Error(std::move(text)).withDetail(fmt::format("{} {}: {}", req.method, req.url, d));
}

// Clears everything a previous request set on a pooled handle.
void prepare(CURL* e, CURLSH* share) {
  curl_easy_reset(e);
  curl_easy_setopt(e, CURLOPT_SHARE, share);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed by HttpClient::Do, which checks where each leads.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
}

// The request's header lines as libcurl takes them ("Name;" sends an empty value).
std::vector<std::string> headerLines(const HttpRequest& req) {
  std::vector<std::string> lines;
  for (const auto& [k, v] : req.headers) lines.push_back(v.empty() ? k + ";" : k + ": " + v);
  // No "Expect: 100-continue" round trip before an upload.
  lines.push_back("Expect:");
  return lines;
}

// Sets the body (a multipart form or the plain body) and the method on `e`;
// answers the form, to be freed after the transfer, or null.
curl_mime* setBodyAndMethod(CURL* e, const HttpRequest& req) {
  curl_mime* mime = nullptr;
  if (req.multipart) {
    mime = curl_mime_init(e);
    for (const auto& p : req.multipart->parts()) {
      curl_mimepart* part = curl_mime_addpart(mime);
      curl_mime_name(part, p.name.c_str());
      if (p.is_file) {
        curl_mime_filedata(part, p.file_path.c_str());
        curl_mime_filename(part, base::BaseName(p.file_path).c_str());
        curl_mime_type(part, "application/octet-stream");
      } else {
        curl_mime_data(part, p.text.data(), p.text.size());
      }
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime);
  } else if (!req.body.empty() || req.method == "POST" || req.method == "PUT" || req.method == "PATCH") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, req.body.data());
  }
  if (req.method == "GET" && !req.multipart && req.body.empty()) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (req.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (req.method != "POST") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }
  return mime;
}

struct TransferEnd {
  CURLcode result = CURLE_OK;
  bool aborted = false;  // the context ended first
};

// Runs the transfer of `e` on the lane until it ends; the context's end
// wakes the loop at once and aborts it. A failure of the loop itself is
// written into `errbuf` (CURL_ERROR_SIZE bytes).
TransferEnd runTransfer(const base::Context& ctx, const std::shared_ptr<Lane>& lane, CURL* e, char* errbuf) {
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  TransferEnd end;
  base::CancelHook hook(ctx, [cancelled, lane] {
    cancelled->store(true);
    curl_multi_wakeup(lane->multi);
  });
  curl_multi_add_handle(lane->multi, e);
  int running = 1;
  while (true) {
    CURLMcode mc = curl_multi_perform(lane->multi, &running);
    if (mc != CURLM_OK) {
      end.result = CURLE_FAILED_INIT;
      snprintf(errbuf, CURL_ERROR_SIZE, "%s", curl_multi_strerror(mc));
      break;
    }
    if (cancelled->load()) {
      end.aborted = true;
      break;
    }
    if (running == 0) {
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(lane->multi, &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) end.result = msg->data.result;
      }
      break;
    }
    curl_multi_poll(lane->multi, nullptr, 0, 1000, nullptr);
    if (cancelled->load()) {
      end.aborted = true;
      break;
    }
  }
  curl_multi_remove_handle(lane->multi, e);
  return end;
}

}  // namespace

namespace {

// "scheme://host:port" of an address, the port always written (the scheme's
// own when the address has none); "" when it cannot be read.
std::string originOf(const std::string& url) {
  globalInit();
  CURLU* u = curl_url();
  if (!u) return {};
  std::string out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      out = base::ToLowerAscii(scheme) + "://" + base::ToLowerAscii(host) + ":" + port;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return out;
}

constexpr int kMaxRedirects = 10;

}  // namespace

bool SameOrigin(const std::string& a, const std::string& b) {
  const std::string oa = originOf(a);
  return !oa.empty() && oa == originOf(b);
}

Result<HttpResponse> HttpClient::Do(const base::Context& ctx, const HttpRequest& req) const {
  HttpRequest hop = req;
  for (int hops = 0;; ++hops) {
    auto answer = doOnce(ctx, hop);
    if (!answer.ok() || answer->redirect_url.empty()) return answer;
    const std::string next = answer->redirect_url;
    const std::string where = schemeAndHost(next).second;
    const std::string detail = fmt::format("{} {}: {} -> {}", hop.method, hop.url, answer->status, next);
    if (req.redirects == HttpRequest::Redirects::kNever) {
      return Error(fmt::sprintf(kRedirectRefusedFmt, where)).withDetail(detail);
    }
    if (!SameOrigin(next, hop.url)) return Error(fmt::sprintf(kRedirectElsewhereFmt, where)).withDetail(detail);
    if (hops + 1 >= kMaxRedirects) return Error(kTooManyRedirects).withDetail(detail);
    hop.url = next;
    // As browsers do: 303, and 301/302 after a POST, go on as a GET without
    // the body; 307 and 308 repeat the request as it was.
    const int st = answer->status;
    if (st == 303 || ((st == 301 || st == 302) && hop.method == "POST")) {
      if (hop.method != "HEAD") hop.method = "GET";
      hop.body.clear();
      hop.multipart.reset();
    }
  }
}

Result<HttpResponse> HttpClient::doOnce(const base::Context& ctx, const HttpRequest& req) const {
  if (ctx.Done()) return ctx.Err();
  RETURN_IF_ERROR(CheckURL(req.url));
  auto lane = pool_->take();
  if (!lane) return Error("no se pudo preparar la solicitud HTTP");
  CURL* e = lane->easy;
  prepare(e, pool_->share);

  const int64_t stall_ms = req.stall_limit.count();
  const int64_t timeout_ms = stall_ms > 0                 ? 0
                             : req.time_limit.count() > 0 ? req.time_limit.count()
                                                          : timeout_ms_.load();
  Transfer t;
  t.max_body = req.max_body_bytes;
  t.max_error_body = req.max_error_body_bytes;
  t.easy = e;
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::string no_proxy = noProxyList();

  curl_easy_setopt(e, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOPROXY, no_proxy.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf);
  if (timeout_ms > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
  if (stall_ms > 0) {
    // libcurl counts whole seconds below one byte a second.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<int64_t>(1, (stall_ms + 999) / 1000)));
  }
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

  struct curl_slist* headers = nullptr;
  for (const auto& line : headerLines(req)) headers = curl_slist_append(headers, line.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  curl_mime* mime = setBodyAndMethod(e, req);

  // A saved body is written beside its target and renamed when whole.
  std::string partial;
  if (!req.save_to.empty()) {
    partial = req.save_to + ".part-XXXXXX";
    t.file = ::mkostemp(partial.data(), O_CLOEXEC);
    if (t.file < 0) {
      int err = errno;
      curl_slist_free_all(headers);
      if (mime) curl_mime_free(mime);
      pool_->give(std::move(lane));
      return Errorf(kCreateFileFailedFmt, req.save_to, std::strerror(err));
    }
  }
  auto finishFile = [&](bool keep) -> Error {
    if (t.file < 0) return Error();
    int closed = ::close(t.file);
    t.file = -1;
    if (keep && closed == 0 && ::fchmodat(AT_FDCWD, partial.c_str(), 0644, 0) == 0 &&
        ::rename(partial.c_str(), req.save_to.c_str()) == 0) {
      return Error();
    }
    int err = errno;
    ::unlink(partial.c_str());
    return keep ? Errorf(kSaveFileFailedFmt, req.save_to, std::strerror(err)) : Error();
  };

  auto [result, aborted] = runTransfer(ctx, lane, e, errbuf);
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  char* redirect = nullptr;
  if (status >= 300 && status < 400 && curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) {
    t.resp.redirect_url = redirect;
  }
  curl_slist_free_all(headers);
  if (mime) curl_mime_free(mime);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, nullptr);
  pool_->give(std::move(lane));

  // A download that is not kept is only removed: finishFile(false) has nothing to report.
  if (aborted) {
    base::IgnoreError(finishFile(false), "a download not kept is only removed: there is nothing to report");
    return ctx.Err();
  }
  if (result == CURLE_WRITE_ERROR && t.stopped_at_limit) result = CURLE_OK;
  if (result == CURLE_WRITE_ERROR && t.file_errno != 0) {
    base::IgnoreError(finishFile(false), "a download not kept is only removed: there is nothing to report");
    return Errorf(kSaveFileFailedFmt, req.save_to, std::strerror(t.file_errno));
  }
  if (result != CURLE_OK) {
    base::IgnoreError(finishFile(false), "a download not kept is only removed: there is nothing to report");
    if (ctx.Done()) return ctx.Err();
    if (result == CURLE_OPERATION_TIMEDOUT && stall_ms > 0) {
      return Error(fmt::sprintf(kStalledTransferFmt, formatSeconds(stall_ms)))
          .withDetail(fmt::format("{} {}: {}", req.method, req.url, errbuf));
    }
    return describe(req, result, errbuf, timeout_ms);
  }
  t.resp.status = static_cast<int>(status);
  if (t.stopped_at_limit && (req.refuse_longer_body || t.file >= 0) && status < 400) {
    base::IgnoreError(finishFile(false), "a download not kept is only removed: there is nothing to report");
    return Errorf(kBodyTooLongFmt, formatMegabytes(req.max_body_bytes)).withDetail(req.method + " " + req.url);
  }
  // A redirect's own body is not the file asked for.
  RETURN_IF_ERROR(finishFile(status < 400 && t.resp.redirect_url.empty()));
  return std::move(t.resp);
}

}  // namespace korvel::api
