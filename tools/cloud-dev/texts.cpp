/*
 * Fills fixed Spanish or English templates with the request's own texts, keeping nothing between
 * calls, so equal requests get equal answers. MakeGuide builds the steps first, because the quiz
 * then draws its questions and right answers from them. The three translation functions share
 * MarkTranslated and differ in how they cut up the input and shape the reply.
 */
#include "texts.h"

#include <algorithm>

#include "base/text.h"

namespace korvel::clouddev {

// Outer whitespace is dropped, so a text of blanks alone gives an empty string without a mark.
std::string MarkTranslated(const std::string& text, const std::string& target) {
  std::string t = base::TrimSpace(text);
  if (t.empty()) return "";
  return fmt::format("[{}] {}", target, t);
}

api::EduGuideResponse MakeGuide(const api::EduGuideRequest& req) {
  // Any language other than exactly "en" gets the Spanish texts.
  const bool en = req.language == "en";
  api::EduGuideResponse g;
  std::string title = base::TrimSpace(req.title);
  if (title.empty()) title = en ? "Tutorial" : "Tutorial";
  g.title = en ? "Guide: " + title : "Guía: " + title;
  g.subtitle = en ? fmt::format("A practical manual for {}", req.audience.empty() ? "learners" : req.audience)
                  : fmt::format("Manual práctico para {}", req.audience.empty() ? "estudiantes" : req.audience);
  g.summary = en ? fmt::format("This guide walks through {} steps of \"{}\".", req.segments.size(), title)
                 : fmt::format("Esta guía recorre {} pasos de «{}».", req.segments.size(), title);
  g.objectives = en ? std::vector<std::string>{"Follow the process from start to end",
                                               "Recognise each screen of the process", "Check the result"}
                    : std::vector<std::string>{"Seguir el proceso de principio a fin",
                                               "Reconocer cada pantalla del proceso", "Comprobar el resultado"};
  int k = 0;
  for (const auto& s : req.segments) {
    ++k;
    api::EduGuideStepAI step;
    // A positive segment id is kept; otherwise the 1-based position stands in, so ids 7 and 0
    // become 7 and 2.
    step.id = s.id > 0 ? s.id : k;
    step.title = base::TrimSpace(s.caption).empty() ? (en ? "Step " : "Paso ") + std::to_string(k) : s.caption;
    step.description = s.narration;
    if (k % 2 == 1) step.tip = en ? "Take your time on this screen." : "Tómate tu tiempo en esta pantalla.";
    g.steps.push_back(std::move(step));
  }
  for (const auto& tag : req.tags) {
    api::EduGuideGlossaryAI item;
    item.term = tag;
    item.definition =
        en ? fmt::format("Key term of the tutorial: {}.", tag) : fmt::format("Término clave del tutorial: {}.", tag);
    g.glossary.push_back(std::move(item));
  }
  // A request for 0 questions still gets 1, and one for 40 gets 15.
  int count = std::clamp(req.question_count, 1, 15);
  for (int i = 0; i < count; ++i) {
    api::EduGuideQuizAI q;
    q.id = i + 1;
    // Questions cycle through the steps: with 3 steps, questions 0 to 4 use steps 0, 1, 2, 0, 1.
    // The null case avoids a modulo by zero when there are no segments. The pointer stays valid
    // because g.steps no longer grows here.
    const api::EduGuideStepAI* step = g.steps.empty() ? nullptr : &g.steps[static_cast<size_t>(i) % g.steps.size()];
    std::string about = step ? step->title : title;
    // Every third question (i = 2, 5, 8) is true or false. Its statement names a step of the
    // guide, or the title when there are none, so "true" at index 0 is the answer.
    if (i % 3 == 2) {
      q.type = "true_false";
      q.question = en ? fmt::format("\"{}\" is part of the process.", about)
                      : fmt::format("«{}» forma parte del proceso.", about);
      q.options = en ? std::vector<std::string>{"True", "False"} : std::vector<std::string>{"Verdadero", "Falso"};
      q.correct_index = 0;
    } else {
      q.type = "multiple_choice";
      q.question = en ? fmt::format("What do you do in \"{}\"?", about) : fmt::format("¿Qué haces en «{}»?", about);
      std::string right = step && !step->description.empty() ? step->description : about;
      std::vector<std::string> wrong =
          en ? std::vector<std::string>{"Close the program", "Restart the computer", "Nothing"}
             : std::vector<std::string>{"Cerrar el programa", "Reiniciar el equipo", "Nada"};
      q.correct_index = i % 4;
      // w advances only on wrong slots, so the three wrong answers fill the places around the
      // right one. For i = 1 the right answer is second, after "Close the program".
      for (int o = 0, w = 0; o < 4; ++o) q.options.push_back(o == q.correct_index ? right : wrong[w++]);
    }
    q.explanation = en ? fmt::format("See step \"{}\".", about) : fmt::format("Revisa el paso «{}».", about);
    g.quiz.push_back(std::move(q));
  }
  g.tokens_used = 150;
  return g;
}

api::DubTranslateResponse TranslateDub(const api::DubTranslateRequest& req) {
  const std::string& tl = req.target_language;
  api::DubTranslateResponse r;
  r.title = MarkTranslated(req.title, tl);
  r.description = MarkTranslated(req.description, tl);
  r.tags = req.tags;
  for (const auto& s : req.segments) {
    // The id is carried over unchanged, so each translated segment can be matched to its source.
    api::DubTranslatedSegment t;
    t.id = s.id;
    t.narration = MarkTranslated(s.narration, tl);
    t.caption = MarkTranslated(s.caption, tl);
    r.segments.push_back(std::move(t));
  }
  r.tokens_used = 10 * static_cast<int64_t>(req.segments.size()) + 20;
  return r;
}

base::Json GoogleAnswer(const std::string& q, const std::string& sl, const std::string& tl) {
  // Each block is translated on its own; the separators come back as they went.
  std::string out;
  size_t at = 0;
  const std::string marker = kBatchMarker;
  while (true) {
    size_t next = q.find(marker, at);
    std::string piece = q.substr(at, next == std::string::npos ? std::string::npos : next - at);
    size_t b = piece.find_first_not_of(" \t\r\n");
    // A blank block passes through untouched, without a mark, so the blocks keep their number and
    // order.
    if (b == std::string::npos) {
      out += piece;
    } else {
      size_t e = piece.find_last_not_of(" \t\r\n");
      // MarkTranslated trims, so the outer whitespace is put back by hand: "\nHola\n" for "pt"
      // becomes "\n[pt] Hola\n".
      out += piece.substr(0, b) + MarkTranslated(piece.substr(b, e - b + 1), tl) + piece.substr(e + 1);
    }
    // Leaving before the marker is added keeps the output at as many markers as the input had.
    if (next == std::string::npos) break;
    out += marker;
    at = next + marker.size();
  }
  // One sentence entry per line, as the real service splits its answer.
  base::Json sentences = base::Json::array();
  size_t start = 0;
  while (start < out.size()) {
    size_t nl = out.find('\n', start);
    // The newline stays with its line, so joining the first items of all entries gives back the
    // whole text: "a\nb" is split into "a\n" and "b". An empty text gives no entries.
    size_t end = nl == std::string::npos ? out.size() : nl + 1;
    sentences.push_back(base::Json::array({out.substr(start, end - start), "", nullptr, nullptr, 10}));
    start = end;
  }
  return base::Json::array({sentences, nullptr, sl});
}

base::Json MyMemoryAnswer(const std::string& q, const std::string& langpair) {
  // Takes what follows the first bar: "es|pt" gives "pt". Without a bar, substr starts at the very
  // end, which is allowed and gives an empty target.
  std::string target =
      langpair.substr(langpair.find('|') == std::string::npos ? langpair.size() : langpair.find('|') + 1);
  base::Json data = base::Json::object();
  data["translatedText"] = MarkTranslated(q, target);
  data["match"] = 1;
  base::Json j = base::Json::object();
  j["responseData"] = data;
  j["quotaFinished"] = false;
  j["responseDetails"] = "";
  j["responseStatus"] = 200;
  return j;
}

}  // namespace korvel::clouddev
