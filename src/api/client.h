// api/client.h: the KORVEL Cloud client. It holds the session (base URL and
// bearer token), makes the logins, the account query, the agent, guide and
// translation calls, the analysis and publication uploads and speech synthesis,
// and turns failed answers into the user's error texts. One Client serves every
// bound call at once; each call reads the session when it builds its request.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "api/http_client.h"
#include "api/records.h"
#include "base/context.h"
#include "base/result.h"

namespace korvel::api {

// The cloud a pairing code goes to when the user gives no server address.
inline constexpr const char* kDefaultCloudEndpoint = "https://cloud.korvel.app";
// The tenant address shown as an example when none was typed.
inline constexpr const char* kExampleTenantURL = "https://tuempresa.korvel.app";
// The name this studio gives itself at login.
inline constexpr const char* kDeviceName = "KORVEL Studio (Linux)";
// The total limit of one cloud request (upload and answer included).
inline constexpr std::chrono::seconds kCloudRequestLimit{180};
// A log-in is a small exchange: a cloud that does not answer it in this time
// is not coming.
inline constexpr std::chrono::seconds kLoginTimeLimit{30};
// Video uploads (analysis, publication) are limited by progress, not length:
// they end when nothing has moved for this long (the cloud's thinking time
// after the upload included, as under the request limit).
inline constexpr std::chrono::seconds kUploadStallLimit{180};
// Successful JSON answers are read only this far; a longer one is refused.
inline constexpr int64_t kMaxAnswerBytes = 32ll << 20;
// After an answer of this size or more, the memory it took is handed back to
// the system (base/memory.h).
inline constexpr size_t kLargeAnswerBytes = 1u << 20;
// A speech answer carries every clip of the request in base64 (96 MB: about
// 25 minutes of 24 kHz 16-bit mono narration).
inline constexpr int64_t kMaxSpeechAnswerBytes = 96ll << 20;
// One decoded voice clip (about 11 minutes of 24 kHz 16-bit mono WAV).
inline constexpr int64_t kMaxClipBytes = 32ll << 20;
// Failed answers are read only this far.
inline constexpr int64_t kErrorBodyLimit = 4096;
inline constexpr size_t kErrorTextLimit = 220;

extern const char* const kNotConnected;  // "conecta primero tu cuenta y tenant de KORVEL"

class Client {
 public:
  // A client with its own HTTP client limited to kCloudRequestLimit per request.
  Client();
  explicit Client(std::shared_ptr<HttpClient> http);

  // Trims the base URL (and every trailing "/") and the token; two empty texts disconnect.
  void Configure(const std::string& baseURL, const std::string& token);
  bool IsConfigured() const;
  // Where LoginWithCode goes without a server address (kDefaultCloudEndpoint).
  void SetDefaultEndpoint(std::string url);
  HttpClient& http() const { return *http_; }

  base::Result<LoginResponse> Login(const base::Context& ctx, const std::string& tenantURL, const std::string& email,
                                    const std::string& password) const;
  base::Result<LoginResponse> LoginWithCode(const base::Context& ctx, const std::string& serverURL,
                                            const std::string& code) const;
  base::Result<MeResponse> GetMe(const base::Context& ctx) const;
  base::Result<AgentStepResponse> DecideAgentStep(const base::Context& ctx, const AgentStepRequest& req) const;
  base::Result<EduGuideResponse> GenerateEduGuide(const base::Context& ctx, const EduGuideRequest& req) const;
  base::Result<DubTranslateResponse> TranslateScript(const base::Context& ctx, const DubTranslateRequest& req) const;

  base::Result<ScriptResponse> AnalyzeVideo(const base::Context& ctx, const AnalyzeRequest& req) const;
  base::Result<PublishResponse> PublishVideo(const base::Context& ctx, const PublishRequest& req) const;
  // Speech for the segments, written as clip files into the project's "audio" folder.
  base::Result<TTSResponse> GenerateTTS(const base::Context& ctx, const std::string& projectDir,
                                        const std::string& voiceID, const std::string& style,
                                        const std::vector<TTSSegmentInput>& segments) const;
  base::Result<TTSResponse> GenerateTTSToDir(const base::Context& ctx, const std::string& dir,
                                             const std::string& voiceID, const std::string& style,
                                             const std::vector<TTSSegmentInput>& segments) const;

 private:
  struct Session {
    std::string baseURL;
    std::string token;
  };
  Session session() const;
  base::Result<LoginResponse> login(const base::Context& ctx, const std::string& base, const char* path,
                                    const base::Json& body) const;
  // The common steps of an authenticated call; `req.url` holds only the path.
  base::Result<std::string> call(const base::Context& ctx, HttpRequest req) const;

  std::shared_ptr<HttpClient> http_;
  mutable std::mutex mu_;
  std::string baseURL_;
  std::string token_;
  std::string defaultEndpoint_ = kDefaultCloudEndpoint;
};

// Adds a file part after checking that the file can be opened (its error otherwise).
base::Error attachFile(MultipartBody& body, const std::string& name, const std::string& path);
// The error text of a failed answer (status 400 and above).
base::Error parseAPIError(int status, std::string_view body);
// "seg_%03d.%s" with the clip's id and format ("wav" when the format is empty).
std::string ClipFileName(int id, const std::string& format);

}  // namespace korvel::api
