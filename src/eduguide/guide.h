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
#include "base/json.h"

namespace korvel::eduguide {

#define KORVEL_GUIDE_RECORD(Name)                          \
  base::Json toJson() const;                               \
  static base::Result<Name> fromJson(const base::Json& j); \
  bool operator==(const Name&) const = default

struct GuideStep {
  int id = 0;
  std::string title;
  std::string description;
  std::string tip;  // optional
  double timestamp_sec = 0;
  std::string screenshot_path;                     // optional
  std::optional<api::HighlightBox> highlight_box;  // optional
  KORVEL_GUIDE_RECORD(GuideStep);
};

struct GlossaryItem {
  std::string term;
  std::string definition;
  KORVEL_GUIDE_RECORD(GlossaryItem);
};

inline constexpr const char* kMultipleChoice = "multiple_choice";
inline constexpr const char* kTrueFalse = "true_false";

struct QuizQuestion {
  int id = 0;
  std::string type;  // kMultipleChoice or kTrueFalse
  std::string question;
  std::vector<std::string> options;
  int correct_index = 0;  // position in `options`, from 0
  std::string explanation;
  KORVEL_GUIDE_RECORD(QuizQuestion);
};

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
  std::string source;       // "ai" or "local"
  int64_t tokens_used = 0;  // optional
  std::string generated_at;
  KORVEL_GUIDE_RECORD(EduGuide);
};

struct GenerateRequest {
  std::string project_dir;
  std::string language;
  std::string audience;
  int question_count = 0;
  std::string institution;
  std::string author;
  bool use_ai = false;
  KORVEL_GUIDE_RECORD(GenerateRequest);
};

struct ExportRequest {
  std::string project_dir;
  EduGuide guide;
  bool include_quiz_in_pdf = false;
  bool include_answers_in_pdf = false;
  std::string accent_color;
  KORVEL_GUIDE_RECORD(ExportRequest);
};

struct ExportResult {
  std::string pdf_path;  // empty when no PDF was made
  std::string guide_html_path;
  std::string quiz_html_path;
  std::string quiz_json_path;
  int steps_count = 0;
  int questions_count = 0;
  bool pdf_generated = false;
  std::string warning;  // optional
  KORVEL_GUIDE_RECORD(ExportResult);
};

#undef KORVEL_GUIDE_RECORD

}  // namespace korvel::eduguide
