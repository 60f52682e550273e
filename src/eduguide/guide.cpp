/*
 * Converts the guide records, and the requests and results around them, to and from JSON. The two
 * directions mirror each other key by key, so a new field has to be added to both or it is lost on
 * a round trip. Writing picks between put, which keeps a key whatever its value, and putOmitEmpty,
 * which drops an empty one. Reading passes the fields through one ObjectReader and asks it for the
 * error once, after the last field; the record and that error are returned together.
 */
#include "eduguide/guide.h"

namespace korvel::eduguide {

using base::Json;
using base::ObjectReader;
using base::put;
using base::putOmitEmpty;
using base::Result;

// A step without tip, screenshot or highlight box is written with just id, title, description and
// timestamp_sec. A time of 0 is a real moment, the start of the video, so that key is kept.
Json GuideStep::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "title", title);
  put(j, "description", description);
  putOmitEmpty(j, "tip", tip);
  put(j, "timestamp_sec", timestamp_sec);
  putOmitEmpty(j, "screenshot_path", screenshot_path);
  putOmitEmpty(j, "highlight_box", highlight_box);
  return j;
}

// The three keys that toJson may leave out are read like the others.
Result<GuideStep> GuideStep::fromJson(const Json& j) {
  GuideStep s;
  ObjectReader r(j);
  r.read("id", s.id);
  r.read("title", s.title);
  r.read("description", s.description);
  r.read("tip", s.tip);
  r.read("timestamp_sec", s.timestamp_sec);
  r.read("screenshot_path", s.screenshot_path);
  r.read("highlight_box", s.highlight_box);
  return Result<GuideStep>(std::move(s), r.error());
}

Json GlossaryItem::toJson() const {
  Json j = Json::object();
  put(j, "term", term);
  put(j, "definition", definition);
  return j;
}

Result<GlossaryItem> GlossaryItem::fromJson(const Json& j) {
  GlossaryItem g;
  ObjectReader r(j);
  r.read("term", g.term);
  r.read("definition", g.definition);
  return Result<GlossaryItem>(std::move(g), r.error());
}

// correct_index is written even when 0, because 0 names the first option and does not mean "not
// set".
Json QuizQuestion::toJson() const {
  Json j = Json::object();
  put(j, "id", id);
  put(j, "type", type);
  put(j, "question", question);
  put(j, "options", options);
  put(j, "correct_index", correct_index);
  put(j, "explanation", explanation);
  return j;
}

// Reads correct_index as stored, without comparing it with the number of options; appendQuiz makes
// that comparison before it uses the index.
Result<QuizQuestion> QuizQuestion::fromJson(const Json& j) {
  QuizQuestion q;
  ObjectReader r(j);
  r.read("id", q.id);
  r.read("type", q.type);
  r.read("question", q.question);
  r.read("options", q.options);
  r.read("correct_index", q.correct_index);
  r.read("explanation", q.explanation);
  return Result<QuizQuestion>(std::move(q), r.error());
}

// Generator::Save stores this object as the project's guide file. Only tokens_used is optional at
// this level; empty lists and texts keep their keys.
Json EduGuide::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "subtitle", subtitle);
  put(j, "author", author);
  put(j, "institution", institution);
  put(j, "language", language);
  put(j, "audience", audience);
  put(j, "summary", summary);
  put(j, "objectives", objectives);
  put(j, "steps", steps);
  put(j, "glossary", glossary);
  put(j, "quiz", quiz);
  put(j, "source", source);
  putOmitEmpty(j, "tokens_used", tokens_used);
  put(j, "generated_at", generated_at);
  return j;
}

// Generator::Load hands this result on unchanged, so a field error reaches its caller along with
// the guide read.
Result<EduGuide> EduGuide::fromJson(const Json& j) {
  EduGuide g;
  ObjectReader r(j);
  r.read("title", g.title);
  r.read("subtitle", g.subtitle);
  r.read("author", g.author);
  r.read("institution", g.institution);
  r.read("language", g.language);
  r.read("audience", g.audience);
  r.read("summary", g.summary);
  r.read("objectives", g.objectives);
  r.read("steps", g.steps);
  r.read("glossary", g.glossary);
  r.read("quiz", g.quiz);
  r.read("source", g.source);
  r.read("tokens_used", g.tokens_used);
  r.read("generated_at", g.generated_at);
  return Result<EduGuide>(std::move(g), r.error());
}

Json GenerateRequest::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "language", language);
  put(j, "audience", audience);
  put(j, "question_count", question_count);
  put(j, "institution", institution);
  put(j, "author", author);
  put(j, "use_ai", use_ai);
  return j;
}

// Takes the values as given. Trimming, the default language and audience, and the limits on
// question_count are applied later, in Generator::Generate.
Result<GenerateRequest> GenerateRequest::fromJson(const Json& j) {
  GenerateRequest g;
  ObjectReader r(j);
  r.read("project_dir", g.project_dir);
  r.read("language", g.language);
  r.read("audience", g.audience);
  r.read("question_count", g.question_count);
  r.read("institution", g.institution);
  r.read("author", g.author);
  r.read("use_ai", g.use_ai);
  return Result<GenerateRequest>(std::move(g), r.error());
}

// Carries the whole guide and not just a project path, so the content to export travels with the
// request.
Json ExportRequest::toJson() const {
  Json j = Json::object();
  put(j, "project_dir", project_dir);
  put(j, "guide", guide);
  put(j, "include_quiz_in_pdf", include_quiz_in_pdf);
  put(j, "include_answers_in_pdf", include_answers_in_pdf);
  put(j, "accent_color", accent_color);
  return j;
}

Result<ExportRequest> ExportRequest::fromJson(const Json& j) {
  ExportRequest e;
  ObjectReader r(j);
  r.read("project_dir", e.project_dir);
  r.read("guide", e.guide);
  r.read("include_quiz_in_pdf", e.include_quiz_in_pdf);
  r.read("include_answers_in_pdf", e.include_answers_in_pdf);
  r.read("accent_color", e.accent_color);
  return Result<ExportRequest>(std::move(e), r.error());
}

// pdf_path is written even when empty, so a reader finds the key whether or not a PDF was made;
// pdf_generated states which case it is. Only the warning is left out when empty.
Json ExportResult::toJson() const {
  Json j = Json::object();
  put(j, "pdf_path", pdf_path);
  put(j, "guide_html_path", guide_html_path);
  put(j, "quiz_html_path", quiz_html_path);
  put(j, "quiz_json_path", quiz_json_path);
  put(j, "steps_count", steps_count);
  put(j, "questions_count", questions_count);
  put(j, "pdf_generated", pdf_generated);
  putOmitEmpty(j, "warning", warning);
  return j;
}

Result<ExportResult> ExportResult::fromJson(const Json& j) {
  ExportResult e;
  ObjectReader r(j);
  r.read("pdf_path", e.pdf_path);
  r.read("guide_html_path", e.guide_html_path);
  r.read("quiz_html_path", e.quiz_html_path);
  r.read("quiz_json_path", e.quiz_json_path);
  r.read("steps_count", e.steps_count);
  r.read("questions_count", e.questions_count);
  r.read("pdf_generated", e.pdf_generated);
  r.read("warning", e.warning);
  return Result<ExportResult>(std::move(e), r.error());
}

}  // namespace korvel::eduguide
