// api/records.h: every record that crosses the wire to KORVEL Cloud. Fields are
// named by their JSON keys and written in this order; keys marked "omit" are left
// out when empty, other lists are written as null when empty. Decoding ignores
// unknown keys and reads missing ones as empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/highlight_box.h"
#include "base/json.h"

namespace korvel::api {

// Declares toJson/fromJson and equality for a record.
#define KORVEL_API_RECORD(Name)                          \
  base::Json toJson() const;                             \
  static base::Result<Name> fromJson(const base::Json& j); \
  bool operator==(const Name&) const = default

struct ScriptSegment {
  int id = 0;
  double start_sec = 0;
  double end_sec = 0;
  std::string narration;
  std::string caption;
  std::optional<HighlightBox> highlight_box;  // omit
  std::string audio_path;                     // omit; filled by the studio
  double audio_dur_sec = 0;                   // omit; filled by the studio
  KORVEL_API_RECORD(ScriptSegment);
};

// The analysis answer and the project's "script.json".
struct ScriptResponse {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<ScriptSegment> segments;
  int64_t tokens_used = 0;
  KORVEL_API_RECORD(ScriptResponse);
};

struct LoginRequest {
  std::string device_name;
  std::string email;
  std::string password;
  KORVEL_API_RECORD(LoginRequest);
};

struct CodeLoginRequest {
  std::string device_name;
  std::string code;
  KORVEL_API_RECORD(CodeLoginRequest);
};

struct LoginResponse {
  std::string tenant_url;
  std::string tenant_name;
  std::string user_name;
  std::string access_token;
  std::vector<std::string> permissions;
  int64_t tokens_balance = 0;
  KORVEL_API_RECORD(LoginResponse);
};

struct VoiceOption {
  std::string id;  // sent back as "voice_id" in speech requests
  std::string label;
  std::string provider;
  KORVEL_API_RECORD(VoiceOption);
};

struct SocialAccount {
  int64_t id = 0;  // sent back in "channel_account_ids"
  std::string channel;
  std::string type;
  std::string name;
  KORVEL_API_RECORD(SocialAccount);
};

// The tenant's brand data; every key omitted when empty.
struct CloudBrandKit {
  std::string brand_name;
  std::string tagline;
  std::string primary_color;
  std::string secondary_color;
  std::string text_color;
  std::string logo_url;
  KORVEL_API_RECORD(CloudBrandKit);
};

struct MeResponse {
  std::string user_name;
  std::string tenant_name;
  int64_t tokens_balance = 0;
  std::vector<VoiceOption> voices;
  std::vector<SocialAccount> social_accounts;
  std::optional<CloudBrandKit> brand_kit;  // omit
  KORVEL_API_RECORD(MeResponse);
};

struct AgentHistoryItem {
  int step = 0;
  std::string action;
  std::string target;
  std::string narration;
  KORVEL_API_RECORD(AgentHistoryItem);
};

// A visible interactive element; its box is in fractions of the whole screen.
struct AgentElement {
  int id = 0;
  std::string tag;
  std::string text;
  std::string type;  // omit
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  KORVEL_API_RECORD(AgentElement);
};

struct AgentStepRequest {
  std::string goal;
  std::string url;
  int step_number = 0;
  int max_steps = 0;
  std::string language;
  std::string tone;
  std::vector<AgentHistoryItem> history;
  std::vector<AgentElement> elements;
  std::string screenshot_base64;  // omit
  KORVEL_API_RECORD(AgentStepRequest);
};

struct AgentStepResponse {
  std::string action;
  int element_id = 0;
  std::string value;
  std::string narration;
  std::string caption;
  std::string user_prompt;
  bool is_destructive = false;
  bool done = false;
  int64_t tokens_used = 0;
  KORVEL_API_RECORD(AgentStepResponse);
};

struct EduGuideRequest {
  std::string title;
  std::string description;
  std::vector<std::string> tags;  // omit
  std::string language;
  std::string audience;
  int question_count = 0;
  std::vector<ScriptSegment> segments;
  KORVEL_API_RECORD(EduGuideRequest);
};

struct EduGuideStepAI {
  int id = 0;
  std::string title;
  std::string description;
  std::string tip;  // omit
  KORVEL_API_RECORD(EduGuideStepAI);
};

struct EduGuideGlossaryAI {
  std::string term;
  std::string definition;
  KORVEL_API_RECORD(EduGuideGlossaryAI);
};

struct EduGuideQuizAI {
  int id = 0;
  std::string type;
  std::string question;
  std::vector<std::string> options;
  int correct_index = 0;  // position in "options", from 0
  std::string explanation;
  KORVEL_API_RECORD(EduGuideQuizAI);
};

struct EduGuideResponse {
  std::string title;
  std::string subtitle;
  std::string summary;
  std::vector<std::string> objectives;
  std::vector<EduGuideStepAI> steps;
  std::vector<EduGuideGlossaryAI> glossary;
  std::vector<EduGuideQuizAI> quiz;
  int64_t tokens_used = 0;
  KORVEL_API_RECORD(EduGuideResponse);
};

struct DubTranslateSegmentInput {
  int id = 0;
  double start_sec = 0;
  double end_sec = 0;
  std::string narration;
  std::string caption;
  KORVEL_API_RECORD(DubTranslateSegmentInput);
};

struct DubTranslateRequest {
  std::string source_language;
  std::string target_language;
  std::string tone;
  std::string glossary_hint;  // omit
  bool preserve_timing = false;
  std::string title;
  std::string description;
  std::vector<std::string> tags;  // omit
  std::vector<DubTranslateSegmentInput> segments;
  KORVEL_API_RECORD(DubTranslateRequest);
};

struct DubTranslatedSegment {
  int id = 0;
  std::string narration;
  std::string caption;
  KORVEL_API_RECORD(DubTranslatedSegment);
};

struct DubTranslateResponse {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<DubTranslatedSegment> segments;
  int64_t tokens_used = 0;
  KORVEL_API_RECORD(DubTranslateResponse);
};

struct TTSSegmentInput {
  int id = 0;
  std::string narration;
  KORVEL_API_RECORD(TTSSegmentInput);
};

// The speech request body.
struct TTSRequest {
  std::string voice_id;
  std::string style;
  std::vector<TTSSegmentInput> segments;
  KORVEL_API_RECORD(TTSRequest);
};

struct TTSClip {
  int id = 0;
  double duration_sec = 0;
  std::string format;        // the audio format, used as the file extension
  std::string audio_base64;  // standard alphabet, padded
  std::string local_path;    // omit; set once the clip is on disk
  KORVEL_API_RECORD(TTSClip);
};

struct TTSResponse {
  int64_t tokens_used = 0;
  std::vector<TTSClip> clips;
  KORVEL_API_RECORD(TTSResponse);
};

// In-process arguments of the analysis upload; sent as multipart parts, not JSON.
struct AnalyzeRequest {
  std::string proxy_video_path;
  std::string events_json_path;
  std::string language;
  std::string tone;
  std::string context_hint;
  double duration_sec = 0;
  bool operator==(const AnalyzeRequest&) const = default;
};

// Sent as the compact JSON "metadata" part of the publication upload.
struct PublishRequest {
  std::string video_path;
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<int64_t> channel_account_ids;
  std::string format;  // omit
  std::string mode;
  std::string scheduled_at;  // omit
  KORVEL_API_RECORD(PublishRequest);
};

struct PublishResponse {
  int64_t asset_id = 0;
  int64_t social_post_id = 0;  // omit
  std::string status;
  std::string public_url;  // omit
  KORVEL_API_RECORD(PublishResponse);
};

// What a failed answer may carry. Decoding is strict: a key of another type
// (a "detail" list) makes the whole body undecodable.
struct APIErrorBody {
  std::string message;
  std::string detail;
  std::string title;
  KORVEL_API_RECORD(APIErrorBody);
};

#undef KORVEL_API_RECORD

}  // namespace korvel::api
