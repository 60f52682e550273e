// autopilot/run_rules.h: the decisions of an Autopilot run that need no
// browser: request defaults, the questions put to the user, the stop reasons,
// step timing on the recording clock, the tutorial's title and its script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/records.h"
#include "autopilot/records.h"
#include "autopilot/texts.h"
#include "base/error.h"
#include "project/script.h"

namespace korvel::autopilot {

inline constexpr int kDefaultMaxSteps = 15;
inline constexpr int kMaxStepsLimit = 30;
inline constexpr const char* kDefaultLanguage = "es";
inline constexpr const char* kDefaultTone = "didactico";

// The user's words for the browser's failure to open a page, from its error
// code ("net::ERR_CONNECTION_REFUSED"); the code itself goes to the job line.
std::string DescribePageFailure(const std::string& code);

// "Detenido en paso %d: %s" with the step number and the question's title.
std::string DeclinedReason(int step, const std::string& title);

inline constexpr const char* kActionAskUser = "ask_user";
inline constexpr const char* kActionClick = "click";
inline constexpr const char* kActionType = "type";
inline constexpr const char* kActionWait = "wait";
inline constexpr const char* kActionScroll = "scroll";
inline constexpr const char* kActionFinish = "finish";

// The Autopilot opens and shows the agent only web pages (base/web_address.h).
// The start address, trimmed: an error naming it when it is not a web address.
base::Error CheckStartAddress(const std::string& url);
// Why a run stops on a page whose address is `url` (empty when it could not
// be read), or none when that page is on the web and may be shown to the agent.
std::optional<std::string> OffTheWebReason(const std::string& url);

// The step limit: the requested one when it is 1 to 30, otherwise 15.
int EffectiveMaxSteps(int requested);
// The request with its language, tone and step limit defaulted.
RunRequest WithDefaults(RunRequest req);

// What the user is asked before a step, and with which words.
struct UserQuestion {
  std::string title;
  std::string prompt;
  bool operator==(const UserQuestion&) const = default;
};
// A question when the agent asks for the user ("ask_user"), or when it marks
// the step destructive and the user wants to confirm such steps; none otherwise.
std::optional<UserQuestion> QuestionFor(const api::AgentStepResponse& answer, bool confirmDestructive);

// The progress base of step `step` of `limit`: (step - 1) / limit * 70, whole.
int StepProgress(int step, int limit);

// Half away from zero, to 2 and to 4 decimals.
double Round2(double v);
double Round4(double v);
// A step shorter than 0.4 s on the recording clock is given 2 s, so that its
// narration has room in the video.
double StepEnd(double start, double clockNow);

// The first element with that id, or none.
const api::AgentElement* FindElement(const std::vector<api::AgentElement>& elements, int id);
// The element's rectangle rounded to 4 decimals.
api::HighlightBox BoxOf(const api::AgentElement& el);

// The trimmed goal, cut to whole characters within 72 bytes plus "..." when it
// is longer than 75 bytes, or the default title when blank.
std::string buildTitleFromGoal(const std::string& goal);
// The script of an Autopilot project: title from the goal, fixed description
// prefix and tags, the timed segments, no tokens.
project::Script BuildAutopilotScript(const std::string& goal, std::vector<project::ScriptStep> segments);

}  // namespace korvel::autopilot
