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
#include "base/json_fields.h"
#include "base/text.h"

namespace korvel::api {

struct ScriptSegment {
  int id = 0;
  double start_sec = 0;
  double end_sec = 0;
  std::string narration;
  std::string caption;
  std::optional<HighlightBox> highlight_box;  // omit
  std::string audio_path;  // omit; filled by the studio
  double audio_dur_sec = 0;  // omit; filled by the studio
  KORVEL_JSON_RECORD(ScriptSegment);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("narration", s.narration);
    v("caption", s.caption);
    v.omitEmpty("highlight_box", s.highlight_box);
    v.omitEmpty("audio_path", s.audio_path);
    v.omitEmpty("audio_dur_sec", s.audio_dur_sec);
  }
};

// The analysis answer and the project's "script.json".
struct ScriptResponse {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<ScriptSegment> segments;
  int64_t tokens_used = 0;
  KORVEL_JSON_RECORD(ScriptResponse);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v("description", s.description);
    v.nullWhenEmpty("tags", s.tags);
    v.nullWhenEmpty("segments", s.segments);
    v("tokens_used", s.tokens_used);
  }
};

struct LoginRequest {
  std::string device_name;
  std::string email;
  std::string password;
  KORVEL_JSON_RECORD(LoginRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("device_name", s.device_name);
    v("email", s.email);
    v("password", s.password);
  }
};

struct CodeLoginRequest {
  std::string device_name;
  std::string code;
  KORVEL_JSON_RECORD(CodeLoginRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("device_name", s.device_name);
    v("code", s.code);
  }
};

struct LoginResponse {
  std::string tenant_url;
  std::string tenant_name;
  std::string user_name;
  std::string access_token;
  std::vector<std::string> permissions;
  int64_t tokens_balance = 0;
  KORVEL_JSON_RECORD(LoginResponse);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("tenant_url", s.tenant_url);
    v("tenant_name", s.tenant_name);
    v("user_name", s.user_name);
    v("access_token", s.access_token);
    v.nullWhenEmpty("permissions", s.permissions);
    v("tokens_balance", s.tokens_balance);
  }
};

struct VoiceOption {
  std::string id;  // sent back as "voice_id" in speech requests
  std::string label;
  std::string provider;
  KORVEL_JSON_RECORD(VoiceOption);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("label", s.label);
    v("provider", s.provider);
  }
};

struct SocialAccount {
  int64_t id = 0;  // sent back in "channel_account_ids"
  std::string channel;
  std::string type;
  std::string name;
  KORVEL_JSON_RECORD(SocialAccount);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("channel", s.channel);
    v("type", s.type);
    v("name", s.name);
  }
};

// The tenant's brand data; every key omitted when empty.
struct CloudBrandKit {
  std::string brand_name;
  std::string tagline;
  std::string primary_color;
  std::string secondary_color;
  std::string text_color;
  std::string logo_url;
  KORVEL_JSON_RECORD(CloudBrandKit);
  void normalize() { base::TrimEach(brand_name, tagline, primary_color, secondary_color, text_color, logo_url); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.omitEmpty("brand_name", s.brand_name);
    v.omitEmpty("tagline", s.tagline);
    v.omitEmpty("primary_color", s.primary_color);
    v.omitEmpty("secondary_color", s.secondary_color);
    v.omitEmpty("text_color", s.text_color);
    v.omitEmpty("logo_url", s.logo_url);
  }
};

struct MeResponse {
  std::string user_name;
  std::string tenant_name;
  int64_t tokens_balance = 0;
  std::vector<VoiceOption> voices;
  std::vector<SocialAccount> social_accounts;
  std::optional<CloudBrandKit> brand_kit;  // omit
  KORVEL_JSON_RECORD(MeResponse);
  void normalize() { base::TrimEach(user_name, tenant_name); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("user_name", s.user_name);
    v("tenant_name", s.tenant_name);
    v("tokens_balance", s.tokens_balance);
    v.nullWhenEmpty("voices", s.voices);
    v.nullWhenEmpty("social_accounts", s.social_accounts);
    v.omitEmpty("brand_kit", s.brand_kit);
  }
};

struct AgentHistoryItem {
  int step = 0;
  std::string action;
  std::string target;
  std::string narration;
  KORVEL_JSON_RECORD(AgentHistoryItem);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("step", s.step);
    v("action", s.action);
    v("target", s.target);
    v("narration", s.narration);
  }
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
  KORVEL_JSON_RECORD(AgentElement);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("tag", s.tag);
    v("text", s.text);
    v.omitEmpty("type", s.type);
    v("x", s.x);
    v("y", s.y);
    v("w", s.w);
    v("h", s.h);
  }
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
  KORVEL_JSON_RECORD(AgentStepRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("goal", s.goal);
    v("url", s.url);
    v("step_number", s.step_number);
    v("max_steps", s.max_steps);
    v("language", s.language);
    v("tone", s.tone);
    v.nullWhenEmpty("history", s.history);
    v.nullWhenEmpty("elements", s.elements);
    v.omitEmpty("screenshot_base64", s.screenshot_base64);
  }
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
  KORVEL_JSON_RECORD(AgentStepResponse);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("action", s.action);
    v("element_id", s.element_id);
    v("value", s.value);
    v("narration", s.narration);
    v("caption", s.caption);
    v("user_prompt", s.user_prompt);
    v("is_destructive", s.is_destructive);
    v("done", s.done);
    v("tokens_used", s.tokens_used);
  }
};

struct EduGuideRequest {
  std::string title;
  std::string description;
  std::vector<std::string> tags;  // omit
  std::string language;
  std::string audience;
  int question_count = 0;
  std::vector<ScriptSegment> segments;
  KORVEL_JSON_RECORD(EduGuideRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v("description", s.description);
    v.omitEmpty("tags", s.tags);
    v("language", s.language);
    v("audience", s.audience);
    v("question_count", s.question_count);
    v.nullWhenEmpty("segments", s.segments);
  }
};

struct EduGuideStepAI {
  int id = 0;
  std::string title;
  std::string description;
  std::string tip;  // omit
  KORVEL_JSON_RECORD(EduGuideStepAI);
  void normalize() { base::TrimEach(title, description, tip); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("title", s.title);
    v("description", s.description);
    v.omitEmpty("tip", s.tip);
  }
};

struct EduGuideGlossaryAI {
  std::string term;
  std::string definition;
  KORVEL_JSON_RECORD(EduGuideGlossaryAI);
  void normalize() { base::TrimEach(term, definition); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("term", s.term);
    v("definition", s.definition);
  }
};

struct EduGuideQuizAI {
  int id = 0;
  std::string type;
  std::string question;
  std::vector<std::string> options;
  int correct_index = 0;  // position in "options", from 0
  std::string explanation;
  KORVEL_JSON_RECORD(EduGuideQuizAI);
  void normalize() { base::TrimEach(question, explanation); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("type", s.type);
    v("question", s.question);
    v.nullWhenEmpty("options", s.options);
    v("correct_index", s.correct_index);
    v("explanation", s.explanation);
  }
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
  KORVEL_JSON_RECORD(EduGuideResponse);
  void normalize() { base::TrimEach(title, subtitle, summary); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v("subtitle", s.subtitle);
    v("summary", s.summary);
    v.nullWhenEmpty("objectives", s.objectives);
    v.nullWhenEmpty("steps", s.steps);
    v.nullWhenEmpty("glossary", s.glossary);
    v.nullWhenEmpty("quiz", s.quiz);
    v("tokens_used", s.tokens_used);
  }
};

struct DubTranslateSegmentInput {
  int id = 0;
  double start_sec = 0;
  double end_sec = 0;
  std::string narration;
  std::string caption;
  KORVEL_JSON_RECORD(DubTranslateSegmentInput);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("narration", s.narration);
    v("caption", s.caption);
  }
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
  KORVEL_JSON_RECORD(DubTranslateRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("source_language", s.source_language);
    v("target_language", s.target_language);
    v("tone", s.tone);
    v.omitEmpty("glossary_hint", s.glossary_hint);
    v("preserve_timing", s.preserve_timing);
    v("title", s.title);
    v("description", s.description);
    v.omitEmpty("tags", s.tags);
    v.nullWhenEmpty("segments", s.segments);
  }
};

struct DubTranslatedSegment {
  int id = 0;
  std::string narration;
  std::string caption;
  KORVEL_JSON_RECORD(DubTranslatedSegment);
  void normalize() { base::TrimEach(narration, caption); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("narration", s.narration);
    v("caption", s.caption);
  }
};

struct DubTranslateResponse {
  std::string title;
  std::string description;
  std::vector<std::string> tags;
  std::vector<DubTranslatedSegment> segments;
  int64_t tokens_used = 0;
  KORVEL_JSON_RECORD(DubTranslateResponse);
  void normalize() { base::TrimEach(title, description); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v("description", s.description);
    v.nullWhenEmpty("tags", s.tags);
    v.nullWhenEmpty("segments", s.segments);
    v("tokens_used", s.tokens_used);
  }
};

struct TTSSegmentInput {
  int id = 0;
  std::string narration;
  KORVEL_JSON_RECORD(TTSSegmentInput);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("narration", s.narration);
  }
};

// The speech request body.
struct TTSRequest {
  std::string voice_id;
  std::string style;
  std::vector<TTSSegmentInput> segments;
  KORVEL_JSON_RECORD(TTSRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("voice_id", s.voice_id);
    v("style", s.style);
    v.nullWhenEmpty("segments", s.segments);
  }
};

struct TTSClip {
  int id = 0;
  double duration_sec = 0;
  std::string format;  // the audio format, used as the file extension
  std::string audio_base64;  // standard alphabet, padded
  std::string local_path;  // omit; set once the clip is on disk
  KORVEL_JSON_RECORD(TTSClip);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("duration_sec", s.duration_sec);
    v("format", s.format);
    v("audio_base64", s.audio_base64);
    v.omitEmpty("local_path", s.local_path);
  }
};

struct TTSResponse {
  int64_t tokens_used = 0;
  std::vector<TTSClip> clips;
  KORVEL_JSON_RECORD(TTSResponse);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("tokens_used", s.tokens_used);
    v.nullWhenEmpty("clips", s.clips);
  }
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
  KORVEL_JSON_RECORD(PublishRequest);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("video_path", s.video_path);
    v("title", s.title);
    v("description", s.description);
    v.nullWhenEmpty("tags", s.tags);
    v.nullWhenEmpty("channel_account_ids", s.channel_account_ids);
    v.omitEmpty("format", s.format);
    v("mode", s.mode);
    v.omitEmpty("scheduled_at", s.scheduled_at);
  }
};

struct PublishResponse {
  int64_t asset_id = 0;
  int64_t social_post_id = 0;  // omit
  std::string status;
  std::string public_url;  // omit
  KORVEL_JSON_RECORD(PublishResponse);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("asset_id", s.asset_id);
    v.omitEmpty("social_post_id", s.social_post_id);
    v("status", s.status);
    v.omitEmpty("public_url", s.public_url);
  }
};

// What a failed answer may carry. Decoding is strict: a key of another type
// (a "detail" list) makes the whole body undecodable.
struct APIErrorBody {
  std::string message;
  std::string detail;
  std::string title;
  KORVEL_JSON_RECORD(APIErrorBody);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("message", s.message);
    v("detail", s.detail);
    v("title", s.title);
  }
};

}  // namespace korvel::api
