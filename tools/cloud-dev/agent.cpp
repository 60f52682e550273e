/*
 * Picks a single next action from the request alone and keeps nothing between calls. A login
 * question comes first; otherwise the first element without a trace in the history is taken, and
 * the run ends when there is none or a limit is reached. The label of an element ties this
 * together, since it is matched against the history and also used in the captions.
 */
#include "agent.h"

#include <algorithm>

#include "base/text.h"

namespace korvel::clouddev {

namespace {

// Only the haystack is lowered, so the needle must be given in lower case.
bool contains(const std::string& haystack, const char* needle) {
  return base::ToLower(haystack).find(needle) != std::string::npos;
}

// An input without a type counts as a text field, as in HTML. Checkboxes, buttons and other kinds
// fall through and are clicked.
bool isField(const api::AgentElement& e) {
  std::string tag = base::ToLowerAscii(e.tag);
  std::string type = base::ToLowerAscii(e.type);
  if (tag == "textarea") return true;
  if (tag != "input") return false;
  return type.empty() || type == "text" || type == "email" || type == "password" || type == "search";
}

constexpr const char* kTypedEmail = "demo@korvel.dev";
constexpr const char* kTypedText = "KORVEL demo";

// Elements are told apart by this text only: once one "Guardar" is in the history, a second one
// with the same label also counts as used.
std::string label(const api::AgentElement& e) {
  std::string t = base::TrimSpace(e.text);
  if (!t.empty()) return t;
  return e.tag.empty() ? std::string("elemento") : e.tag;
}

}  // namespace

bool GoalNeedsLogin(const std::string& goal) { return contains(goal, "login"); }

api::AgentStepResponse DecideStep(const api::AgentStepRequest& req, bool already_asked) {
  const bool en = req.language == "en";
  api::AgentStepResponse r;
  r.tokens_used = 25;

  if (GoalNeedsLogin(req.goal) && !already_asked) {
    r.action = "ask_user";
    r.caption = en ? "Sign in" : "Inicio de sesión";
    r.user_prompt = en ? "Sign in to the platform in the browser window, then press «Continuar Piloto Automático»."
                       : "Inicia sesión en la plataforma en la ventana del navegador y pulsa «Continuar Piloto "
                         "Automático».";
    return r;
  }

  // Elements not acted on yet, judged by the targets of the history.
  const api::AgentElement* next = nullptr;
  for (const auto& e : req.elements) {
    std::string l = label(e);
    // A field the agent filled shows the typed value as its text from then on.
    bool filled = isField(e) && (l == kTypedEmail || l == kTypedText);
    bool used = filled || std::any_of(req.history.begin(), req.history.end(),
                                      [&](const api::AgentHistoryItem& h) { return h.target == l; });
    if (!used) {
      next = &e;
      break;
    }
  }
  // A max_steps of 0 or less sets no limit. With a limit of 5, step 5 already finishes, even if
  // new elements remain.
  bool last_allowed = req.max_steps > 0 && req.step_number >= req.max_steps;
  if (!next || static_cast<int>(req.history.size()) >= kAgentActionsPerRun || last_allowed) {
    r.action = "finish";
    r.done = true;
    r.caption = en ? "Goal reached" : "Objetivo completado";
    r.narration = en ? fmt::format("Done! We completed the goal: {}.", base::TrimSpace(req.goal))
                     : fmt::format("¡Listo! Completamos el objetivo: {}.", base::TrimSpace(req.goal));
    return r;
  }

  std::string l = label(*next);
  r.element_id = next->id;
  // This only raises a flag for the caller; the action is still returned.
  r.is_destructive = contains(l, "eliminar") || contains(l, "borrar") || contains(l, "delete") || contains(l, "remove");
  if (isField(*next)) {
    r.action = "type";
    // These must stay the same constants that the filled test above compares with, or a field that
    // now shows its typed value would be picked again.
    r.value = base::ToLowerAscii(next->type) == "email" ? kTypedEmail : kTypedText;
    r.caption = en ? fmt::format("Type in {}", l) : fmt::format("Escribir en {}", l);
    r.narration = en ? fmt::format("We type \"{}\" in the field {}.", r.value, l)
                     : fmt::format("Escribimos «{}» en el campo {}.", r.value, l);
  } else {
    r.action = "click";
    r.caption = en ? fmt::format("Click {}", l) : fmt::format("Clic en {}", l);
    r.narration = en ? fmt::format("We click \"{}\" to move towards the goal.", l)
                     : fmt::format("Hacemos clic en «{}» para avanzar hacia el objetivo.", l);
  }
  return r;
}

}  // namespace korvel::clouddev
