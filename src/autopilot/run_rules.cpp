/*
 * Turns the raw facts of a run (an error code, an address, the agent's answer, a clock reading)
 * into texts and limits, keeping no state between calls. `Runner::Run` checks the start address
 * and fills the defaults before a browser starts. The step loop then asks here whether the page
 * may be shown, whether the user must be asked and when the step ends. The script is built last,
 * from the segments the loop gathered.
 */
#include "autopilot/run_rules.h"

#include <fmt/printf.h>

#include <cmath>

#include "base/text.h"
#include "base/web_address.h"

namespace korvel::autopilot {

std::string DescribePageFailure(const std::string& code) {
  const std::string c = base::StartsWith(code, "net::") ? code.substr(5) : code;
  const struct {
    const char* prefix;
    const char* text;
  } rules[] = {
      {"ERR_HTTP_RESPONSE_CODE_FAILURE", kPageHttpError},
      {"ERR_CONNECTION_REFUSED", kPageNoAnswer},
      {"ERR_CONNECTION_RESET", kPageNoAnswer},
      {"ERR_CONNECTION_CLOSED", kPageNoAnswer},
      {"ERR_EMPTY_RESPONSE", kPageNoAnswer},
      {"ERR_NAME_NOT_RESOLVED", kPageNoHost},
      {"ERR_NAME_RESOLUTION_FAILED", kPageNoHost},
      {"ERR_ADDRESS_UNREACHABLE", kPageNoHost},
      {"ERR_INTERNET_DISCONNECTED", kPageOffline},
      {"ERR_NETWORK_CHANGED", kPageOffline},
      {"ERR_CONNECTION_TIMED_OUT", kPageTimeout},
      {"ERR_TIMED_OUT", kPageTimeout},
      {"ERR_CERT_", kPageCertificate},
      {"ERR_SSL_", kPageCertificate},
      {"ERR_INVALID_URL", kPageBadAddress},
      {"ERR_UNKNOWN_URL_SCHEME", kPageBadAddress},
      {"ERR_DISALLOWED_URL_SCHEME", kPageBadAddress},
      {"ERR_ABORTED", kPageAborted},
  };
  // The first matching prefix wins, so a broader prefix belongs after the narrower ones it covers.
  // "net::ERR_CERT_DATE_INVALID" loses its first five characters and matches "ERR_CERT_".
  for (const auto& r : rules) {
    if (base::StartsWith(c, r.prefix)) return r.text;
  }
  return kPageOther;
}

namespace {

// An address as the user is shown it: a long one (a data: address can hold a
// whole document) is cut to whole characters.
std::string shownAddress(const std::string& url) {
  constexpr size_t kShownChars = 100;
  if (base::RuneCount(url) <= kShownChars) return url;
  // The dots come on top of the 100 characters.
  return base::TruncateRunes(url, kShownChars) + "...";
}

}  // namespace

base::Error CheckStartAddress(const std::string& url) {
  const std::string trimmed = base::TrimSpace(url);
  if (base::IsWebAddress(trimmed)) return {};
  return base::Errorf(kErrNotWebAddressFmt, shownAddress(trimmed));
}

std::optional<std::string> OffTheWebReason(const std::string& url) {
  // An address that could not be read stops the run just as a local file does; only a confirmed
  // web address lets the loop go on.
  if (url.empty()) return std::string(kReasonAddressUnknown);
  if (base::IsWebAddress(url)) return std::nullopt;
  return fmt::sprintf(kReasonLeftTheWebFmt, shownAddress(url));
}

std::string DeclinedReason(int step, const std::string& title) {
  return fmt::sprintf("Detenido en paso %d: %s", step, title);
}

int EffectiveMaxSteps(int requested) {
  // Out of range is not clamped: 31 gives 15, not 30, and so does the 0 of an unset request.
  return requested >= 1 && requested <= kMaxStepsLimit ? requested : kDefaultMaxSteps;
}

// Works on its own copy, so the caller still has the request as the user typed it.
RunRequest WithDefaults(RunRequest req) {
  req.max_steps = EffectiveMaxSteps(req.max_steps);
  if (req.language.empty()) req.language = kDefaultLanguage;
  if (req.tone.empty()) req.tone = kDefaultTone;
  return req;
}

std::optional<UserQuestion> QuestionFor(const api::AgentStepResponse& answer, bool confirmDestructive) {
  const bool askUser = answer.action == kActionAskUser;
  if (!askUser && !(confirmDestructive && answer.is_destructive)) return std::nullopt;
  // "ask_user" wins over the destructive mark, and is asked even when confirmations are off.
  if (askUser || !answer.is_destructive) {
    return UserQuestion{kTitleUserAction, answer.user_prompt.empty() ? kPromptUserAction : answer.user_prompt};
  }
  return UserQuestion{kTitleDestructive, answer.user_prompt.empty()
                                             ? fmt::sprintf(kPromptDestructiveFormat, answer.caption)
                                             : answer.user_prompt};
}

int StepProgress(int step, int limit) {
  // The steps share the first 70 % of a run; the finishing takes the rest.
  constexpr int kStepsPercentSpan = 70;
  if (limit <= 0 || step <= 1) return 0;
  // Multiplied before dividing, since (step - 1) / limit would be 0 in integers: step 8 of 15
  // gives 7 * 70 / 15 = 32. The result stays below 70, so the loop's additions of up to 18 remain
  // under the 90 reported for finishing.
  return (step - 1) * kStepsPercentSpan / limit;
}

double Round2(double v) { return std::round(v * 100.0) / 100.0; }
double Round4(double v) { return std::round(v * 10000.0) / 10000.0; }

double StepEnd(double start, double clockNow) {
  // With start 10.0, a clock at 10.4 still counts as short and gives 12.0, while 10.41 is kept.
  double end = Round2(clockNow);
  // The clock values are already rounded; the tolerance absorbs their binary error.
  if (end - start <= 0.4 + 1e-9) end = Round2(start + 2.0);
  return end;
}

const api::AgentElement* FindElement(const std::vector<api::AgentElement>& elements, int id) {
  for (const auto& el : elements) {
    // The pointer refers into the caller's vector, which must outlive it unchanged.
    if (el.id == id) return &el;
  }
  return nullptr;
}

api::HighlightBox BoxOf(const api::AgentElement& el) {
  return api::HighlightBox{Round4(el.x), Round4(el.y), Round4(el.w), Round4(el.h)};
}

std::string buildTitleFromGoal(const std::string& goal) {
  std::string t = base::TrimSpace(goal);
  if (t.empty()) return kDefaultTitle;
  if (t.size() <= 75) return t;
  // 72 bytes plus three dots keep the title within 75. If byte 72 is the second byte of an "ó",
  // the cut moves to 71.
  size_t cut = 72;
  // Back off to the first byte of the character the cut falls in.
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  return t.substr(0, cut) + "...";
}

project::Script BuildAutopilotScript(const std::string& goal, std::vector<project::ScriptStep> segments) {
  project::Script s;
  s.title = buildTitleFromGoal(goal);
  // The description carries the goal whole, even where the title was cut.
  s.description = "Tutorial guiado generado automáticamente por KORVEL Studio: " + goal;
  s.tags = {"korvel", "tutorial", "guia"};
  s.segments = std::move(segments);
  s.tokens_used = 0;
  return s;
}

}  // namespace korvel::autopilot
