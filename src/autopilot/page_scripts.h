// autopilot/page_scripts.h: the scripts the Autopilot runs inside the page
// (scripts/*.js, embedded at build time) and the studio-side calls around
// them: listing the controls, the AI cursor dot, smooth scrolling and typing
// at a pace a viewer can follow.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "api/records.h"
#include "base/context.h"
#include "base/result.h"
#include "cdp/page.h"

namespace korvel::autopilot {

inline constexpr const char* kCursorElementId = "korvel-ai-cursor";
inline constexpr const char* kMarkAttribute = "data-korvel-id";

// The source of one embedded script ("list_elements.js"...); "" when unknown.
const std::string& PageScript(const std::string& name);

// The selector of a listed element: [data-korvel-id="<id>"].
std::string ElementSelector(int id);

// Lists the visible controls (at most 90), marking each in the page. A failed
// evaluation or an answer that is not a list of elements is the error.
base::Result<std::vector<api::AgentElement>> extractVisibleElements(const base::Context& ctx, const cdp::Page& page);

// Moves the AI cursor dot onto a listed element; with `pulse` it plays a
// press. Failures are ignored: the dot is only a visual aid.
void showAICursor(const base::Context& ctx, const cdp::Page& page, int elementId, bool pulse);

// Scrolls the page (or its largest scrollable panel) by `distance` pixels over
// `durationMs`; bounded by the duration plus 2.5 s, the answer ignored.
void smoothScrollBy(const base::Context& ctx, const cdp::Page& page, int distance, int durationMs);

// Brings a listed element near the middle of the view unless it is already
// comfortably visible; true only when the page answered that it scrolled.
bool smoothScrollToElement(const base::Context& ctx, const cdp::Page& page, int elementId, int durationMs);

// The pause after each typed character: short texts are typed slower.
std::chrono::milliseconds TypingPause(size_t characters);

// Types `text` one character at a time at the page's focus, pausing after
// each; when an insertion fails the whole text is entered into `element`
// instead, replacing what was typed of it. Answers why nothing could be typed.
base::Error typeHumanPaced(const base::Context& ctx, const cdp::Page& page, const cdp::Element& element,
                           const std::string& text);

}  // namespace korvel::autopilot
