/*
 * Turns the records of the cloud API into JSON objects and back, one toJson and one fromJson per
 * record. Encoding starts from an empty object and adds the keys one after another; the helper
 * chosen for a key decides whether an empty value is written, written as null or left out.
 * Decoding fills a default-constructed record through an ObjectReader and passes both to finish,
 * which joins the record with the reader's error. Lists of records go through the same helpers as
 * plain fields. Nothing is shared between calls. The two directions agree only by the key strings,
 * so a field has to be added or renamed in both.
 */
#include "api/records.h"

namespace korvel::api {

using base::Json;
using base::ObjectReader;
using base::put;
using base::putNullableList;
using base::putOmitEmpty;
using base::Result;

namespace {

// Common end of the decoders. The individual reads are not checked where they are made; the reader
// is asked for its error once, here, so this has to run after the last read. A read placed after
// it would have its failure go unreported.
template <typename T>
Result<T> finish(T value, const ObjectReader& r) {
  // The record is handed over along with the error, whether or not one is set, so callers have to
  // look at the error before they use the value.
  return Result<T>(std::move(value), r.error());
}

}  // namespace

// Numbers written with put appear even when zero, while those under putOmitEmpty disappear. A
// first segment with start_sec 0 and no speech yet still carries "start_sec": 0 but has no
// "audio_dur_sec" key at all.
Json ScriptSegment::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "start_sec", start_sec);
  put(j, "end_sec", end_sec);
  put(j, "narration", narration);
  put(j, "caption", caption);
  // An unset box leaves the key out, which keeps "no highlight" apart from a box whose numbers are
  // all zero.
  putOmitEmpty(j, "highlight_box", highlight_box);
  putOmitEmpty(j, "audio_path", audio_path);
  putOmitEmpty(j, "audio_dur_sec", audio_dur_sec);
  return j;
}
// Keys that toJson left out keep the defaults of the fresh record: without "audio_path" and
// "audio_dur_sec" the segment comes back with an empty path and 0, equal to the one that was
// written.
Result<ScriptSegment> ScriptSegment::fromJson(const Json& j) {
  ScriptSegment s;
  ObjectReader r(j);
  r.read("id", s.id);
  r.read("start_sec", s.start_sec);
  r.read("end_sec", s.end_sec);
  r.read("narration", s.narration);
  r.read("caption", s.caption);
  r.read("highlight_box", s.highlight_box);
  r.read("audio_path", s.audio_path);
  r.read("audio_dur_sec", s.audio_dur_sec);
  return finish(std::move(s), r);
}

// The same keys serve the cloud's answer and the project's script file, so renaming one here also
// changes how scripts already on disk are read. Both lists stay present when empty, as null,
// unlike the audio keys inside a segment.
Json ScriptResponse::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "description", description);
  putNullableList(j, "tags", tags);
  putNullableList(j, "segments", segments);
  put(j, "tokens_used", tokens_used);
  return j;
}
// A problem the reader records in any field, the segments included, reaches the caller through the
// one error of the whole script; there is no separate result per segment.
Result<ScriptResponse> ScriptResponse::fromJson(const Json& j) {
  ScriptResponse s;
  ObjectReader r(j);
  r.read("title", s.title);
  r.read("description", s.description);
  r.read("tags", s.tags);
  r.read("segments", s.segments);
  r.read("tokens_used", s.tokens_used);
  return finish(std::move(s), r);
}

// The password goes into the object as plain text, so the returned JSON is as confidential as the
// record itself and should not end up in logs.
Json LoginRequest::toJson() const {
  Json j = Json::object();
  put(j, "device_name", device_name);
  put(j, "email", email);
  put(j, "password", password);
  return j;
}
Result<LoginRequest> LoginRequest::fromJson(const Json& j) {
  LoginRequest v;
  ObjectReader r(j);
  r.read("device_name", v.device_name);
  r.read("email", v.email);
  r.read("password", v.password);
  return finish(std::move(v), r);
}

// Carries a code in place of the email and password pair; "device_name" is the key it has in
// common with the other login body.
Json CodeLoginRequest::toJson() const {
  Json j = Json::object();
  put(j, "device_name", device_name);
  put(j, "code", code);
  return j;
}
Result<CodeLoginRequest> CodeLoginRequest::fromJson(const Json& j) {
  CodeLoginRequest v;
  ObjectReader r(j);
  r.read("device_name", v.device_name);
  r.read("code", v.code);
  return finish(std::move(v), r);
}

// The access token is written out in full, so the encoded form needs the same care as the token.
// An empty permission list is written as null rather than dropped.
Json LoginResponse::toJson() const {
  Json j = Json::object();
  put(j, "tenant_url", tenant_url);
  put(j, "tenant_name", tenant_name);
  put(j, "user_name", user_name);
  put(j, "access_token", access_token);
  putNullableList(j, "permissions", permissions);
  put(j, "tokens_balance", tokens_balance);
  return j;
}
// Missing keys do not stand out afterwards: an answer without "access_token" gives an empty
// string, so a caller that needs the token has to test for that as well as for the error.
Result<LoginResponse> LoginResponse::fromJson(const Json& j) {
  LoginResponse v;
  ObjectReader r(j);
  r.read("tenant_url", v.tenant_url);
  r.read("tenant_name", v.tenant_name);
  r.read("user_name", v.user_name);
  r.read("access_token", v.access_token);
  r.read("permissions", v.permissions);
  r.read("tokens_balance", v.tokens_balance);
  return finish(std::move(v), r);
}

Json VoiceOption::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "label", label);
  put(j, "provider", provider);
  return j;
}
Result<VoiceOption> VoiceOption::fromJson(const Json& j) {
  VoiceOption v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("label", v.label);
  r.read("provider", v.provider);
  return finish(std::move(v), r);
}

// The id is a 64-bit integer here and in the publish request's account list, so it passes from one
// to the other without narrowing.
Json SocialAccount::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "channel", channel);
  put(j, "type", type);
  put(j, "name", name);
  return j;
}
Result<SocialAccount> SocialAccount::fromJson(const Json& j) {
  SocialAccount v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("channel", v.channel);
  r.read("type", v.type);
  r.read("name", v.name);
  return finish(std::move(v), r);
}

// With all fields empty this gives an empty object, {}, and not null. A kit with only a name and a
// logo gives just those two keys.
Json CloudBrandKit::toJson() const {
  Json j = Json::object();
  putOmitEmpty(j, "brand_name", brand_name);
  putOmitEmpty(j, "tagline", tagline);
  putOmitEmpty(j, "primary_color", primary_color);
  putOmitEmpty(j, "secondary_color", secondary_color);
  putOmitEmpty(j, "text_color", text_color);
  putOmitEmpty(j, "logo_url", logo_url);
  return j;
}
Result<CloudBrandKit> CloudBrandKit::fromJson(const Json& j) {
  CloudBrandKit v;
  ObjectReader r(j);
  r.read("brand_name", v.brand_name);
  r.read("tagline", v.tagline);
  r.read("primary_color", v.primary_color);
  r.read("secondary_color", v.secondary_color);
  r.read("text_color", v.text_color);
  r.read("logo_url", v.logo_url);
  return finish(std::move(v), r);
}

// The kit is optional as a whole, so a tenant without one has no "brand_kit" key, while empty
// voice and account lists remain visible as null.
Json MeResponse::toJson() const {
  Json j = Json::object();
  put(j, "user_name", user_name);
  put(j, "tenant_name", tenant_name);
  put(j, "tokens_balance", tokens_balance);
  putNullableList(j, "voices", voices);
  putNullableList(j, "social_accounts", social_accounts);
  putOmitEmpty(j, "brand_kit", brand_kit);
  return j;
}
// The kit stays unset when its key is missing, so callers have to test the optional before they
// read a colour or the logo from it.
Result<MeResponse> MeResponse::fromJson(const Json& j) {
  MeResponse v;
  ObjectReader r(j);
  r.read("user_name", v.user_name);
  r.read("tenant_name", v.tenant_name);
  r.read("tokens_balance", v.tokens_balance);
  r.read("voices", v.voices);
  r.read("social_accounts", v.social_accounts);
  r.read("brand_kit", v.brand_kit);
  return finish(std::move(v), r);
}

Json AgentHistoryItem::toJson() const {
  Json j = Json::object();
  put(j, "step", step);
  put(j, "action", action);
  put(j, "target", target);
  put(j, "narration", narration);
  return j;
}
Result<AgentHistoryItem> AgentHistoryItem::fromJson(const Json& j) {
  AgentHistoryItem v;
  ObjectReader r(j);
  r.read("step", v.step);
  r.read("action", v.action);
  r.read("target", v.target);
  r.read("narration", v.narration);
  return finish(std::move(v), r);
}

// The box is written with put because 0 is a real position: an element touching the left edge has
// x 0 and must still send it. Only the type is left out when empty.
Json AgentElement::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "tag", tag);
  put(j, "text", text);
  putOmitEmpty(j, "type", type);
  put(j, "x", x);
  put(j, "y", y);
  put(j, "w", w);
  put(j, "h", h);
  return j;
}
Result<AgentElement> AgentElement::fromJson(const Json& j) {
  AgentElement v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("tag", v.tag);
  r.read("text", v.text);
  r.read("type", v.type);
  r.read("x", v.x);
  r.read("y", v.y);
  r.read("w", v.w);
  r.read("h", v.h);
  return finish(std::move(v), r);
}

// On a step with nothing done before, "history" is sent as null and not left out. The screenshot
// is the one key that vanishes when empty, so a step without a picture carries no empty string for
// it.
Json AgentStepRequest::toJson() const {
  Json j = Json::object();
  put(j, "goal", goal);
  put(j, "url", url);
  put(j, "step_number", step_number);
  put(j, "max_steps", max_steps);
  put(j, "language", language);
  put(j, "tone", tone);
  putNullableList(j, "history", history);
  putNullableList(j, "elements", elements);
  putOmitEmpty(j, "screenshot_base64", screenshot_base64);
  return j;
}
Result<AgentStepRequest> AgentStepRequest::fromJson(const Json& j) {
  AgentStepRequest v;
  ObjectReader r(j);
  r.read("goal", v.goal);
  r.read("url", v.url);
  r.read("step_number", v.step_number);
  r.read("max_steps", v.max_steps);
  r.read("language", v.language);
  r.read("tone", v.tone);
  r.read("history", v.history);
  r.read("elements", v.elements);
  r.read("screenshot_base64", v.screenshot_base64);
  return finish(std::move(v), r);
}

// The flags and "element_id" are written even when false or 0, so an encoded step shows its
// complete decision.
Json AgentStepResponse::toJson() const {
  Json j = Json::object();
  put(j, "action", action);
  put(j, "element_id", element_id);
  put(j, "value", value);
  put(j, "narration", narration);
  put(j, "caption", caption);
  put(j, "user_prompt", user_prompt);
  put(j, "is_destructive", is_destructive);
  put(j, "done", done);
  put(j, "tokens_used", tokens_used);
  return j;
}
// A missing flag reads as false and a missing "element_id" as 0, the same as if the answer had
// said so; the record keeps no trace of which keys were present.
Result<AgentStepResponse> AgentStepResponse::fromJson(const Json& j) {
  AgentStepResponse v;
  ObjectReader r(j);
  r.read("action", v.action);
  r.read("element_id", v.element_id);
  r.read("value", v.value);
  r.read("narration", v.narration);
  r.read("caption", v.caption);
  r.read("user_prompt", v.user_prompt);
  r.read("is_destructive", v.is_destructive);
  r.read("done", v.done);
  r.read("tokens_used", v.tokens_used);
  return finish(std::move(v), r);
}

// Empty tags are left out here, whereas the script record writes them as null, so the two helpers
// are not interchangeable. The segments are full script segments and bring their highlight and
// audio keys along when those are set.
Json EduGuideRequest::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "description", description);
  putOmitEmpty(j, "tags", tags);
  put(j, "language", language);
  put(j, "audience", audience);
  put(j, "question_count", question_count);
  putNullableList(j, "segments", segments);
  return j;
}
Result<EduGuideRequest> EduGuideRequest::fromJson(const Json& j) {
  EduGuideRequest v;
  ObjectReader r(j);
  r.read("title", v.title);
  r.read("description", v.description);
  r.read("tags", v.tags);
  r.read("language", v.language);
  r.read("audience", v.audience);
  r.read("question_count", v.question_count);
  r.read("segments", v.segments);
  return finish(std::move(v), r);
}

Json EduGuideStepAI::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "title", title);
  put(j, "description", description);
  putOmitEmpty(j, "tip", tip);
  return j;
}
Result<EduGuideStepAI> EduGuideStepAI::fromJson(const Json& j) {
  EduGuideStepAI v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("title", v.title);
  r.read("description", v.description);
  r.read("tip", v.tip);
  return finish(std::move(v), r);
}

Json EduGuideGlossaryAI::toJson() const {
  Json j = Json::object();
  put(j, "term", term);
  put(j, "definition", definition);
  return j;
}
Result<EduGuideGlossaryAI> EduGuideGlossaryAI::fromJson(const Json& j) {
  EduGuideGlossaryAI v;
  ObjectReader r(j);
  r.read("term", v.term);
  r.read("definition", v.definition);
  return finish(std::move(v), r);
}

// The index is written even when 0, since 0 points at the first option and is a valid answer.
Json EduGuideQuizAI::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "type", type);
  put(j, "question", question);
  putNullableList(j, "options", options);
  put(j, "correct_index", correct_index);
  put(j, "explanation", explanation);
  return j;
}
// The index is not compared with the list here. With three options the usable values are 0 to 2,
// and code that picks the option has to check that range itself.
Result<EduGuideQuizAI> EduGuideQuizAI::fromJson(const Json& j) {
  EduGuideQuizAI v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("type", v.type);
  r.read("question", v.question);
  r.read("options", v.options);
  r.read("correct_index", v.correct_index);
  r.read("explanation", v.explanation);
  return finish(std::move(v), r);
}

// The four lists are independent: a guide without a quiz has "quiz" as null beside filled "steps".
Json EduGuideResponse::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "subtitle", subtitle);
  put(j, "summary", summary);
  putNullableList(j, "objectives", objectives);
  putNullableList(j, "steps", steps);
  putNullableList(j, "glossary", glossary);
  putNullableList(j, "quiz", quiz);
  put(j, "tokens_used", tokens_used);
  return j;
}
Result<EduGuideResponse> EduGuideResponse::fromJson(const Json& j) {
  EduGuideResponse v;
  ObjectReader r(j);
  r.read("title", v.title);
  r.read("subtitle", v.subtitle);
  r.read("summary", v.summary);
  r.read("objectives", v.objectives);
  r.read("steps", v.steps);
  r.read("glossary", v.glossary);
  r.read("quiz", v.quiz);
  r.read("tokens_used", v.tokens_used);
  return finish(std::move(v), r);
}

// A reduced form of a script segment: times and texts, without the highlight box or audio keys.
Json DubTranslateSegmentInput::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "start_sec", start_sec);
  put(j, "end_sec", end_sec);
  put(j, "narration", narration);
  put(j, "caption", caption);
  return j;
}
Result<DubTranslateSegmentInput> DubTranslateSegmentInput::fromJson(const Json& j) {
  DubTranslateSegmentInput v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("start_sec", v.start_sec);
  r.read("end_sec", v.end_sec);
  r.read("narration", v.narration);
  r.read("caption", v.caption);
  return finish(std::move(v), r);
}

// Two kinds of empty list meet in this body: "tags" is dropped, "segments" stays as null.
// "preserve_timing" is written when false too, so the choice is explicit in the request.
Json DubTranslateRequest::toJson() const {
  Json j = Json::object();
  put(j, "source_language", source_language);
  put(j, "target_language", target_language);
  put(j, "tone", tone);
  putOmitEmpty(j, "glossary_hint", glossary_hint);
  put(j, "preserve_timing", preserve_timing);
  put(j, "title", title);
  put(j, "description", description);
  putOmitEmpty(j, "tags", tags);
  putNullableList(j, "segments", segments);
  return j;
}
Result<DubTranslateRequest> DubTranslateRequest::fromJson(const Json& j) {
  DubTranslateRequest v;
  ObjectReader r(j);
  r.read("source_language", v.source_language);
  r.read("target_language", v.target_language);
  r.read("tone", v.tone);
  r.read("glossary_hint", v.glossary_hint);
  r.read("preserve_timing", v.preserve_timing);
  r.read("title", v.title);
  r.read("description", v.description);
  r.read("tags", v.tags);
  r.read("segments", v.segments);
  return finish(std::move(v), r);
}

// There are no times in a translated segment. The id is what links it to the segment that was
// sent, and start and end have to be taken from there.
Json DubTranslatedSegment::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "narration", narration);
  put(j, "caption", caption);
  return j;
}
Result<DubTranslatedSegment> DubTranslatedSegment::fromJson(const Json& j) {
  DubTranslatedSegment v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("narration", v.narration);
  r.read("caption", v.caption);
  return finish(std::move(v), r);
}

Json DubTranslateResponse::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "description", description);
  putNullableList(j, "tags", tags);
  putNullableList(j, "segments", segments);
  put(j, "tokens_used", tokens_used);
  return j;
}
Result<DubTranslateResponse> DubTranslateResponse::fromJson(const Json& j) {
  DubTranslateResponse v;
  ObjectReader r(j);
  r.read("title", v.title);
  r.read("description", v.description);
  r.read("tags", v.tags);
  r.read("segments", v.segments);
  r.read("tokens_used", v.tokens_used);
  return finish(std::move(v), r);
}

// Only the id and the text to speak are sent; the resulting clip has an id of its own to match it
// by.
Json TTSSegmentInput::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "narration", narration);
  return j;
}
Result<TTSSegmentInput> TTSSegmentInput::fromJson(const Json& j) {
  TTSSegmentInput v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("narration", v.narration);
  return finish(std::move(v), r);
}

Json TTSRequest::toJson() const {
  Json j = Json::object();
  put(j, "voice_id", voice_id);
  put(j, "style", style);
  putNullableList(j, "segments", segments);
  return j;
}
Result<TTSRequest> TTSRequest::fromJson(const Json& j) {
  TTSRequest v;
  ObjectReader r(j);
  r.read("voice_id", v.voice_id);
  r.read("style", v.style);
  r.read("segments", v.segments);
  return finish(std::move(v), r);
}

// The audio stays base64 text, which takes about 4 characters for every 3 bytes: 300,000 bytes of
// sound become 400,000 characters. Decoding it is the caller's work. "local_path" appears only
// once it has been filled.
Json TTSClip::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "duration_sec", duration_sec);
  put(j, "format", format);
  put(j, "audio_base64", audio_base64);
  putOmitEmpty(j, "local_path", local_path);
  return j;
}
Result<TTSClip> TTSClip::fromJson(const Json& j) {
  TTSClip v;
  ObjectReader r(j);
  r.read("id", v.id);
  r.read("duration_sec", v.duration_sec);
  r.read("format", v.format);
  r.read("audio_base64", v.audio_base64);
  r.read("local_path", v.local_path);
  return finish(std::move(v), r);
}

Json TTSResponse::toJson() const {
  Json j = Json::object();
  put(j, "tokens_used", tokens_used);
  putNullableList(j, "clips", clips);
  return j;
}
Result<TTSResponse> TTSResponse::fromJson(const Json& j) {
  TTSResponse v;
  ObjectReader r(j);
  r.read("tokens_used", v.tokens_used);
  r.read("clips", v.clips);
  return finish(std::move(v), r);
}

// An empty "scheduled_at" or "format" is left out, while "mode" is written regardless. The time is
// passed on as the text it holds, without being parsed or checked here.
Json PublishRequest::toJson() const {
  Json j = Json::object();
  put(j, "video_path", video_path);
  put(j, "title", title);
  put(j, "description", description);
  putNullableList(j, "tags", tags);
  putNullableList(j, "channel_account_ids", channel_account_ids);
  putOmitEmpty(j, "format", format);
  put(j, "mode", mode);
  putOmitEmpty(j, "scheduled_at", scheduled_at);
  return j;
}
Result<PublishRequest> PublishRequest::fromJson(const Json& j) {
  PublishRequest v;
  ObjectReader r(j);
  r.read("video_path", v.video_path);
  r.read("title", v.title);
  r.read("description", v.description);
  r.read("tags", v.tags);
  r.read("channel_account_ids", v.channel_account_ids);
  r.read("format", v.format);
  r.read("mode", v.mode);
  r.read("scheduled_at", v.scheduled_at);
  return finish(std::move(v), r);
}

// A post id of 0 means there is none and drops the key; "asset_id" is written even at 0.
Json PublishResponse::toJson() const {
  Json j = Json::object();
  put(j, "asset_id", asset_id);
  putOmitEmpty(j, "social_post_id", social_post_id);
  put(j, "status", status);
  putOmitEmpty(j, "public_url", public_url);
  return j;
}
Result<PublishResponse> PublishResponse::fromJson(const Json& j) {
  PublishResponse v;
  ObjectReader r(j);
  r.read("asset_id", v.asset_id);
  r.read("social_post_id", v.social_post_id);
  r.read("status", v.status);
  r.read("public_url", v.public_url);
  return finish(std::move(v), r);
}

Json APIErrorBody::toJson() const {
  Json j = Json::object();
  put(j, "message", message);
  put(j, "detail", detail);
  put(j, "title", title);
  return j;
}
// The texts are read independently, so a body with only "message" decodes and leaves the other two
// empty. Callers have to expect any of them to be blank, even when decoding succeeded.
Result<APIErrorBody> APIErrorBody::fromJson(const Json& j) {
  APIErrorBody v;
  ObjectReader r(j);
  r.read("message", v.message);
  r.read("detail", v.detail);
  r.read("title", v.title);
  return finish(std::move(v), r);
}

}  // namespace korvel::api
