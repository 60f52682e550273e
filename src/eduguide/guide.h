// eduguide/guide.h: the records of an educational guide ("guide/edu_guide.json"
// of a project) and of the requests that generate and export it. Fields are
// named by their JSON keys and written in this order; optional keys are left
// out when empty, and a list stored as null reads as empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/highlight_box.h"
#include "base/json_fields.h"
#include "base/text.h"

namespace korvel::eduguide {

// One step of the guide. Generate fills the text and time first and sets the screenshot
// afterwards, so a step without an image is a normal state.
struct GuideStep {
  // Names the screenshot file through FrameFileName, so two steps with the same id would share one
  // image.
  int id = 0;
  std::string title;
  std::string description;
  std::string tip;  // optional
  // The moment in the recording, in seconds, from which the screenshot is taken; 0 when no segment
  // matched the step.
  double timestamp_sec = 0;
  std::string screenshot_path;  // optional
  std::optional<api::HighlightBox> highlight_box;  // optional
  KORVEL_JSON_RECORD(GuideStep);
  // The path is kept out of the trimming because blanks at its ends can belong to a real file
  // name.
  void normalize() {
    base::TrimEach(title, description, tip);
    base::ClearIfBlank(screenshot_path);
  }
  // One list of keys serves both directions: Self can be deduced as a const record or a changeable
  // one, and the visitor `v` decides what happens to each field. A field missing here is not
  // passed to the visitor.
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("title", s.title);
    v("description", s.description);
    v.omitEmpty("tip", s.tip);
    v("timestamp_sec", s.timestamp_sec);
    v.omitEmpty("screenshot_path", s.screenshot_path);
    v.omitEmpty("highlight_box", s.highlight_box);
  }
};

struct GlossaryItem {
  std::string term;
  std::string definition;
  KORVEL_JSON_RECORD(GlossaryItem);
  void normalize() { base::TrimEach(term, definition); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("term", s.term);
    v("definition", s.definition);
  }
};

inline constexpr const char* kMultipleChoice = "multiple_choice";
inline constexpr const char* kTrueFalse = "true_false";

// The answer is stored as a position, so code that reorders or removes options has to adjust
// correct_index with them.
struct QuizQuestion {
  int id = 0;
  std::string type;  // kMultipleChoice or kTrueFalse
  std::string question;
  std::vector<std::string> options;
  // mergeAIResponse sets it to 0 when the cloud's value lies outside `options`.
  int correct_index = 0;  // position in `options`, from 0
  std::string explanation;
  KORVEL_JSON_RECORD(QuizQuestion);
  void normalize() { base::TrimEach(question, explanation); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("id", s.id);
    v("type", s.type);
    v("question", s.question);
    v("options", s.options);
    v("correct_index", s.correct_index);
    v("explanation", s.explanation);
  }
};

// The same record is what Generate returns, Save and Load keep on disk, and ExportRequest carries
// back, so a changed key affects stored guides as well as requests.
struct EduGuide {
  std::string title;
  std::string subtitle;
  std::string author;
  std::string institution;
  std::string language;  // "en" gives English texts, anything else Spanish
  std::string audience;
  std::string summary;
  std::vector<std::string> objectives;
  std::vector<GuideStep> steps;
  std::vector<GlossaryItem> glossary;
  std::vector<QuizQuestion> quiz;
  std::string source;  // "ai" or "local"
  // Taken from the cloud's answer; at 0 the key is left out of the JSON.
  int64_t tokens_used = 0;  // optional
  // Local date and time, set by Generate just before saving.
  std::string generated_at;
  KORVEL_JSON_RECORD(EduGuide);
  // Handles only the guide's own texts. Steps, glossary items and questions have their own
  // normalize, and the objectives are left as they are.
  void normalize() { base::TrimEach(title, subtitle, author, institution, language, audience, summary); }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("title", s.title);
    v("subtitle", s.subtitle);
    v("author", s.author);
    v("institution", s.institution);
    v("language", s.language);
    v("audience", s.audience);
    v("summary", s.summary);
    v("objectives", s.objectives);
    v("steps", s.steps);
    v("glossary", s.glossary);
    v("quiz", s.quiz);
    v("source", s.source);
    v.omitEmpty("tokens_used", s.tokens_used);
    v("generated_at", s.generated_at);
  }
};

struct GenerateRequest {
  std::string project_dir;
  std::string language;
  std::string audience;
  // Passes through ClampQuestionCount, so the default 0 asks for 5 questions.
  int question_count = 0;
  std::string institution;
  std::string author;
  // A wish, not a guarantee: without a configured client, or when the answer fails or has no
  // steps, the local rules build the guide.
  bool use_ai = false;
  KORVEL_JSON_RECORD(GenerateRequest);
  void normalize() {
    base::TrimEach(language, audience, institution, author);
    base::ClearIfBlank(project_dir);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("language", s.language);
    v("audience", s.audience);
    v("question_count", s.question_count);
    v("institution", s.institution);
    v("author", s.author);
    v("use_ai", s.use_ai);
  }
};

struct ExportRequest {
  std::string project_dir;
  // The guide to export travels in the request instead of being read from disk, so changes not yet
  // saved are included; Export also tries to store it.
  EduGuide guide;
  bool include_quiz_in_pdf = false;
  bool include_answers_in_pdf = false;
  // When empty, Export uses kDefaultAccent.
  std::string accent_color;
  KORVEL_JSON_RECORD(ExportRequest);
  void normalize() {
    base::TrimEach(accent_color);
    base::ClearIfBlank(project_dir);
  }
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("project_dir", s.project_dir);
    v("guide", s.guide);
    v("include_quiz_in_pdf", s.include_quiz_in_pdf);
    v("include_answers_in_pdf", s.include_answers_in_pdf);
    v("accent_color", s.accent_color);
  }
};

// Describes a successful export, which may still lack its PDF: then pdf_generated is false,
// pdf_path is empty and warning gives the reason. Failures of the two HTML pages come back as an
// error instead of this record.
struct ExportResult {
  std::string pdf_path;  // empty when no PDF was made
  std::string guide_html_path;
  std::string quiz_html_path;
  std::string quiz_json_path;
  // The two counts are the sizes of the exported guide's lists.
  int steps_count = 0;
  int questions_count = 0;
  bool pdf_generated = false;
  std::string warning;  // optional
  KORVEL_JSON_RECORD(ExportResult);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("pdf_path", s.pdf_path);
    v("guide_html_path", s.guide_html_path);
    v("quiz_html_path", s.quiz_html_path);
    v("quiz_json_path", s.quiz_json_path);
    v("steps_count", s.steps_count);
    v("questions_count", s.questions_count);
    v("pdf_generated", s.pdf_generated);
    v.omitEmpty("warning", s.warning);
  }
};

}  // namespace korvel::eduguide
