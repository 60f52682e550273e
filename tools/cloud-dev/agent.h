// agent.h: the development cloud's Autopilot agent. It works through the
// visible elements it is sent, one per step (typing into fields, clicking the
// rest), asks the user once when the goal mentions a login, and finishes after
// a few steps or when nothing new is left. Deterministic given its inputs.
#pragma once

#include "api/records.h"

namespace korvel::clouddev {

inline constexpr int kAgentActionsPerRun = 3;

// `already_asked`: whether this goal has had its login question.
api::AgentStepResponse DecideStep(const api::AgentStepRequest& req, bool already_asked);
// True when the goal calls for the one login question.
bool GoalNeedsLogin(const std::string& goal);

}  // namespace korvel::clouddev
