/*
 * Sends the studio's requests to the cloud and turns the answers into records. The login methods
 * meet in one private login, which works from the address it is given and stores nothing, so its
 * answer counts only once Configure receives the address and token. The other requests carry just
 * a path; call() joins it to the stored address, adds the bearer token and returns the text that
 * decodeAnswer parses. The stored strings are shared between threads under one mutex, held only
 * while copying them and never during a request. Failed statuses from both routes go through
 * parseAPIError.
 */
#include "api/client.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "api/endpoints.h"
#include "api/texts.h"
#include "base/files.h"
#include "base/json.h"
#include "base/memory.h"
#include "base/text.h"

namespace korvel::api {

using base::Error;
using base::Errorf;
using base::Json;
using base::Result;

const char* const kNotConnected = "conecta primero tu cuenta y tenant de KORVEL";

namespace {

// Slashes at the end go so that address plus path has no doubled slash: "host//" becomes "host".
// Text made only of slashes or white space ends up empty, which callers treat as no address.
std::string trimURL(const std::string& url) {
  std::string s = base::TrimSpace(url);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

Headers jsonHeaders() { return {{"Accept", "application/json"}, {"Content-Type", "application/json"}}; }

// Decodes an answer and frees its text. Once a large answer is decoded, the
// memory its text and parsed form took goes back to the system: a 30 MB answer
// would otherwise leave the studio hundreds of MB bigger for good.
template <typename T>
Result<T> decodeAnswer(std::string&& body) {
  // Measured before the swap below, after which the size would read 0.
  const bool large = body.size() >= kLargeAnswerBytes;
  Result<T> answer = base::DecodeRecord<T>(body);
  // Swapping with a temporary frees the buffer here, while clear() could keep its capacity. It has
  // to come before ReturnFreedMemory, or the text would still be in use then.
  std::string().swap(body);
  if (large) base::ReturnFreedMemory();
  return answer;
}

Result<std::string> decodeBase64(const std::string& text) {
  // Four characters carry three bytes, and the extra 3 covers an incomplete last group: 10
  // characters get 10 / 4 * 3 + 3 = 9 bytes, where at most 7 are needed. The buffer is never
  // empty, even for empty text.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  // libsodium answers 1 when it was already initialised, so only a negative value is a failure.
  if (sodium_init() < 0) return Error("no se pudo iniciar libsodium");
  int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                             nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL);
  // Because an end pointer is passed, libsodium can report success after stopping at a character
  // it does not know. Comparing end with the end of the text is what catches such a tail; no
  // characters are ignored, so a line break counts as one too.
  if (rc != 0 || end != text.data() + text.size()) {
    size_t at = end ? static_cast<size_t>(end - text.data()) : 0;
    return Errorf("base64 ilegal en el byte %d", static_cast<int>(at));
  }
  out.resize(len);
  return out;
}

// A format from the server names a file in the user's folder: only a plain
// extension is accepted, never a path.
bool plainExtension(const std::string& format) {
  if (format.empty() || format.size() > 16) return false;
  for (char c : format) {
    // Explicit ASCII ranges do not depend on the locale. "mp3" passes, while "../x" is refused at
    // its first dot.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

Client::Client() : Client(std::make_shared<HttpClient>(kCloudRequestLimit)) {}

Client::Client(std::shared_ptr<HttpClient> http) : http_(std::move(http)) {}

void Client::Configure(const std::string& baseURL, const std::string& token) {
  std::string b = trimURL(baseURL);
  std::string t = base::TrimSpace(token);
  // Address and token change under one lock, so a request never pairs a new address with an old
  // token.
  std::lock_guard lock(mu_);
  baseURL_ = std::move(b);
  token_ = std::move(t);
}

bool Client::IsConfigured() const {
  std::lock_guard lock(mu_);
  return !baseURL_.empty() && !token_.empty();
}

void Client::SetDefaultEndpoint(std::string url) {
  std::lock_guard lock(mu_);
  defaultEndpoint_ = std::move(url);
}

Client::Session Client::session() const {
  std::lock_guard lock(mu_);
  // Gives back copies, so a request under way keeps its own pair even if Configure runs meanwhile.
  return Session{baseURL_, token_};
}

Result<LoginResponse> Client::Login(const base::Context& ctx, const std::string& tenantURL, const std::string& email,
                                    const std::string& password) const {
  std::string base = trimURL(tenantURL);
  if (base.empty()) {
    return Error(fmt::format("indica la URL de tu tenant de KORVEL (ej. {})", kExampleTenantURL));
  }
  LoginRequest body;
  body.device_name = kDeviceName;
  body.email = email;
  body.password = password;
  return login(ctx, base, kLoginPath, body.toJson());
}

Result<LoginResponse> Client::LoginWithCode(const base::Context& ctx, const std::string& serverURL,
                                            const std::string& code) const {
  std::string c = base::TrimSpace(code);
  if (c.empty()) return Error(kEnterPairingCode);
  std::string base = trimURL(serverURL);
  if (base.empty()) {
    // The lock ends with this block, before login starts waiting on the network.
    std::lock_guard lock(mu_);
    base = trimURL(defaultEndpoint_);
  }
  CodeLoginRequest body;
  body.device_name = kDeviceName;
  body.code = c;
  return login(ctx, base, kPairingCodePath, body.toJson());
}

Result<LoginResponse> Client::login(const base::Context& ctx, const std::string& base, const char* path,
                                    const Json& body) const {
  HttpRequest req;
  req.method = "POST";
  req.url = base + path;
  req.headers = jsonHeaders();
  req.body = base::DumpJsonCompact(body);
  req.max_error_body_bytes = kErrorBodyLimit;
  req.max_body_bytes = kMaxAnswerBytes;
  req.refuse_longer_body = true;
  req.time_limit = kLoginTimeLimit;
  req.redirects = HttpRequest::Redirects::kNever;  // the body holds the password or the code
  // Both checks stand before Do, so an address that fails either never receives the password or
  // the code.
  RETURN_IF_ERROR(HttpClient::CheckURL(req.url));
  RETURN_IF_ERROR(HttpClient::CheckSecureURL(req.url));
  auto resp = http_->Do(ctx, req);
  if (!resp.ok()) return Errorf(kConnectFailedFmt, resp.error());
  // An HTTP failure still arrives as a successful Do, so the status needs its own test.
  if (resp->status >= 400) return parseAPIError(resp->status, resp->body);
  auto answer = decodeAnswer<LoginResponse>(std::move(resp->body));
  if (!answer.ok()) return answer;
  // The server may answer with another address for the tenant; when it names none, the one just
  // used is kept.
  answer->tenant_url = trimURL(answer->tenant_url);
  if (answer->tenant_url.empty()) answer->tenant_url = base;
  // The token will go to this address: it is held to the rule of a typed one.
  if (Error unsafe = HttpClient::CheckSecureURL(answer->tenant_url)) {
    return Errorf(kConnectFailedFmt, Error(fmt::sprintf(kUnsafeTenantAnsweredFmt, unsafe.text())));
  }
  return answer;
}

Result<std::string> Client::call(const base::Context& ctx, HttpRequest req) const {
  Session s = session();
  if (s.baseURL.empty() || s.token.empty()) return Error(kNotConnected);
  req.url = s.baseURL + req.url;
  // Must run before Authorization is added, as the list would no longer be empty. Requests from
  // jsonPost bring their own Accept; the uploads and GetMe get it here.
  if (req.headers.empty()) req.headers.emplace_back("Accept", "application/json");
  req.headers.emplace_back("Authorization", "Bearer " + s.token);
  req.max_error_body_bytes = kErrorBodyLimit;
  // A negative limit means the caller set none; GenerateTTSToDir sets its own.
  if (req.max_body_bytes < 0) req.max_body_bytes = kMaxAnswerBytes;
  req.refuse_longer_body = true;
  // The bearer token never travels in clear.
  RETURN_IF_ERROR(HttpClient::CheckSecureURL(req.url));
  TRY(HttpResponse resp, http_->Do(ctx, req));
  if (resp.status >= 400) return parseAPIError(resp.status, resp.body);
  // A member of a local is not moved implicitly, so without std::move the whole answer would be
  // copied.
  return std::move(resp.body);
}

namespace {

HttpRequest jsonPost(const char* path, const Json& body) {
  HttpRequest req;
  req.method = "POST";
  req.url = path;
  req.headers = jsonHeaders();
  req.body = base::DumpJsonCompact(body);
  return req;
}

}  // namespace

Result<MeResponse> Client::GetMe(const base::Context& ctx) const {
  HttpRequest req;
  req.url = kMePath;
  TRY(std::string body, call(ctx, std::move(req)));
  return decodeAnswer<MeResponse>(std::move(body));
}

Result<AgentStepResponse> Client::DecideAgentStep(const base::Context& ctx, const AgentStepRequest& r) const {
  TRY(std::string body, call(ctx, jsonPost(kAgentStepPath, r.toJson())));
  return decodeAnswer<AgentStepResponse>(std::move(body));
}

Result<EduGuideResponse> Client::GenerateEduGuide(const base::Context& ctx, const EduGuideRequest& r) const {
  TRY(std::string body, call(ctx, jsonPost(kGuidePath, r.toJson())));
  return decodeAnswer<EduGuideResponse>(std::move(body));
}

Result<DubTranslateResponse> Client::TranslateScript(const base::Context& ctx, const DubTranslateRequest& r) const {
  TRY(std::string body, call(ctx, jsonPost(kDubTranslatePath, r.toJson())));
  return decodeAnswer<DubTranslateResponse>(std::move(body));
}

Result<ScriptResponse> Client::AnalyzeVideo(const base::Context& ctx, const AnalyzeRequest& r) const {
  // Refuses before any file is touched. call() checks again, since the session can change while
  // the form is built.
  if (!IsConfigured()) return Error(kNotConnected);
  MultipartBody form;
  RETURN_IF_ERROR(attachFile(form, "proxy_video", r.proxy_video_path));
  // The click log is optional: an empty path or a missing file is skipped silently, but a file
  // that exists and cannot be opened fails the request. The video is always required.
  if (!r.events_json_path.empty() && base::PathExists(r.events_json_path)) {
    RETURN_IF_ERROR(attachFile(form, "events_json", r.events_json_path));
  }
  form.AddText("language", r.language);
  form.AddText("tone", r.tone);
  form.AddText("context_hint", r.context_hint);
  // A duration of zero or less is left out of the form; 12.5 is sent as "12.50".
  if (r.duration_sec > 0) form.AddText("duration_sec", fmt::sprintf("%.2f", r.duration_sec));
  HttpRequest req;
  req.method = "POST";
  req.url = kAnalyzePath;
  req.multipart = std::move(form);
  req.stall_limit = kUploadStallLimit;
  TRY(std::string body, call(ctx, std::move(req)));
  return decodeAnswer<ScriptResponse>(std::move(body));
}

Result<PublishResponse> Client::PublishVideo(const base::Context& ctx, const PublishRequest& r) const {
  if (!IsConfigured()) return Error(kNotConnected);
  MultipartBody form;
  RETURN_IF_ERROR(attachFile(form, "video", r.video_path));
  form.AddText("metadata", base::DumpJsonCompact(r.toJson()));
  HttpRequest req;
  req.method = "POST";
  req.url = kPublishPath;
  req.multipart = std::move(form);
  req.stall_limit = kUploadStallLimit;
  TRY(std::string body, call(ctx, std::move(req)));
  return decodeAnswer<PublishResponse>(std::move(body));
}

Result<TTSResponse> Client::GenerateTTS(const base::Context& ctx, const std::string& projectDir,
                                        const std::string& voiceID, const std::string& style,
                                        const std::vector<TTSSegmentInput>& segments) const {
  return GenerateTTSToDir(ctx, base::JoinPath(projectDir, "audio"), voiceID, style, segments);
}

// Writes one file per clip and stops at the first bad one. From then on the error travels with the
// answer: earlier clips have their local_path set and their files stay on disk, later ones still
// hold their base64. Failures before the loop return the error alone.
Result<TTSResponse> Client::GenerateTTSToDir(const base::Context& ctx, const std::string& dir,
                                             const std::string& voiceID, const std::string& style,
                                             const std::vector<TTSSegmentInput>& segments) const {
  TTSRequest speech;
  speech.voice_id = voiceID;
  speech.style = style;
  speech.segments = segments;
  Json body = speech.toJson();
  // The request always carries a list, even an empty one.
  body["segments"] = base::ListJson(segments);
  HttpRequest req = jsonPost(kTTSPath, body);
  req.max_body_bytes = kMaxSpeechAnswerBytes;
  TTSResponse answer;
  {  // the answer's text is freed before the clips are decoded
    TRY(std::string text, call(ctx, std::move(req)));
    TRY(answer, decodeAnswer<TTSResponse>(std::move(text)));
  }
  RETURN_IF_ERROR(base::MkdirAll(dir, 0755));
  for (auto& clip : answer.clips) {
    if (!clip.format.empty() && !plainExtension(clip.format)) {
      return Result<TTSResponse>(answer, Errorf(kBadClipFormatFmt, clip.id, clip.format));
    }
    // Estimates the decoded size from the text, 4,000,000 characters being 3,000,000 bytes, so an
    // oversized clip is refused before memory is taken for decoding. The shift by 20 gives the
    // limit in MiB for the message.
    if (static_cast<int64_t>(clip.audio_base64.size() / 4 * 3) > kMaxClipBytes) {
      return Result<TTSResponse>(answer, Errorf(kClipTooLongFmt, clip.id, static_cast<int>(kMaxClipBytes >> 20)));
    }
    auto audio = decodeBase64(clip.audio_base64);
    if (!audio.ok()) return Result<TTSResponse>(answer, Errorf(kBadClipFmt, clip.id, audio.error()));
    std::string path = base::JoinPath(dir, ClipFileName(clip.id, clip.format));
    Error err = base::WriteFileAtomic(path, *audio, 0644);
    if (err) return Result<TTSResponse>(answer, err);
    // Set only after the write succeeded, so a filled path means the file was written; the base64
    // is then dropped from the answer.
    clip.local_path = path;
    clip.audio_base64.clear();
  }
  return answer;
}

// Id 7 without a format gives "seg_007.wav", and 1234 simply takes four digits. Clips with the
// same id and format share one name.
std::string ClipFileName(int id, const std::string& format) {
  return fmt::sprintf("seg_%03d.%s", id, format.empty() ? std::string("wav") : format);
}

Error attachFile(MultipartBody& body, const std::string& name, const std::string& path) {
  // Opened only to report an unreadable file now; the form receives the path, not this descriptor.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because building the message could overwrite errno.
    int e = errno;
    return Errorf(kOpenFileFailedFmt, path, std::strerror(e));
  }
  ::close(fd);
  // Opening a folder read-only succeeds on Linux, so it needs this separate test.
  if (base::IsDir(path)) return Errorf(kReadFolderFmt, path);
  body.AddFile(name, path);
  return Error();
}

// Picks the most telling text: the JSON message, then detail, then title, then the raw body, then
// the bare status. A body cut at the limit usually no longer parses as JSON and is shown as raw
// text.
Error parseAPIError(int status, std::string_view body) {
  std::string_view head = body.substr(0, std::min<size_t>(body.size(), kErrorBodyLimit));
  auto decoded = base::ParseJson(head);
  if (decoded.ok() && (decoded->is_object() || decoded->is_null())) {
    auto fields = APIErrorBody::fromJson(*decoded);
    if (fields.ok()) {
      std::string message = base::TrimSpace(fields->message);
      if (!message.empty()) return Error(message);
      // On a 504 only message outranks the fixed timeout text; detail and title are passed over.
      if (status == 504) return Error(kGatewayTimeoutWithBody);
      std::string detail = base::TrimSpace(fields->detail);
      if (!detail.empty()) return Error(detail);
      std::string title = base::TrimSpace(fields->title);
      if (!title.empty()) return Error(title);
    }
  }
  // Reached by a 504 whose body gave no usable fields, such as a gateway's HTML page, which is not
  // shown to the user.
  if (status == 504) return Error(kGatewayTimeout);
  std::string text = base::TrimSpace(head);
  if (!text.empty()) {
    if (text.size() > kErrorTextLimit) text = text.substr(0, kErrorTextLimit) + "...";
    return Errorf(kServerErrorFmt, status, text);
  }
  return Errorf(kHttpErrorFmt, status);
}

}  // namespace korvel::api
