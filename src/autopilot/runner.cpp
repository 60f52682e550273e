#include "autopilot/runner.h"

#include "base/scope_exit.h"

#include <sodium.h>

#include <chrono>
#include <set>
#include <thread>

#include "autopilot/controlled_browser.h"
#include "autopilot/cookies.h"
#include "autopilot/page_scripts.h"
#include "autopilot/run_rules.h"
#include "autopilot/tabs.h"
#include "autopilot/texts.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "config/folders.h"
#include "project/files.h"
#include "project/script_file.h"
#include "recorder/windows.h"

namespace korvel::autopilot {

using namespace std::chrono_literals;

namespace {

// Bounds of browser calls that have no limit of their own: the run must never
// hang on a stalled page.
constexpr auto kLoadLimit = 30s;
constexpr auto kShotLimit = 15s;
constexpr auto kInfoLimit = 5s;
constexpr auto kCookieLimit = 10s;
constexpr auto kLookupLimit = 4s;

// The pacing of a run: the recording shows each step slowly enough for a
// viewer to follow. Every pause is scaled by RunnerConfig::pace.
constexpr auto kAfterFirstLoad = 1200ms;  // the first page settles before the window is measured
constexpr auto kAfterWindowFocus = 300ms;  // the browser is in front before the recording starts
constexpr auto kAfterTabSwitch = 800ms;  // a newly opened tab settles before the next step
constexpr auto kAfterUserAnswer = 400ms;  // the browser is in front again before the recording resumes
constexpr int kScrollToElementMs = 1100;  // the smooth scroll that brings the element into view
constexpr auto kAfterScrollToClick = 550ms;  // the element in view, before the cursor moves to it
constexpr auto kAfterScrollToWait = 450ms;  // the same before a wait on an element
constexpr auto kCursorBeforeClick = 1500ms;  // the AI cursor shown on the element, then the click
constexpr auto kCursorBeforeType = 1200ms;  // the AI cursor shown on the field, then the typing
constexpr auto kAfterClick = 2400ms;  // the page answers the click
constexpr auto kAfterType = 2200ms;  // the typed text stays in view
constexpr auto kWaitAction = 2600ms;  // the agent's "wait"
constexpr int kScrollByPixels = 340;  // the agent's "scroll": this far down,
constexpr int kScrollByMs = 1500;  // over this long,
constexpr auto kAfterScroll = 1400ms;  // then held
constexpr auto kFinishHold = 2200ms;  // the last picture held when the agent finishes
constexpr auto kAfterBrowserClose = 1500ms;  // the browser gone before the run answers

// Within a step's share of the progress: reading the page, then acting.
constexpr int kLookPercent = 15;
constexpr int kActPercent = 18;

// Sleeps `d` scaled by the run's pace.
void pacedPause(std::chrono::milliseconds d, double pace) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(d.count() * pace));
}

std::string encodeBase64(const std::string& bytes) {
  if (bytes.empty()) return "";
  // The reported length counts the terminator: 3 input bytes give 5 here and 4 after the resize.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// One run's state between preparation and finishing.
class Session {
 public:
  Session(api::Client& client, recorder::Service& recorder, const RunnerConfig& cfg, cdp::Browser& browser,
          cdp::Page page, const RunRequest& asked, const RunRequest& req, const ProgressFunc& progress,
          const WaitForUserFunc& waitForUser)
      : client_(client),
        recorder_(recorder),
        cfg_(cfg),
        browser_(browser),
        page_(std::move(page)),
        asked_(asked),
        req_(req),
        progress_(progress),
        waitForUser_(waitForUser) {
    seen_.insert(page_.TargetID());
  }

  // The step loop; answers why it ended.
  std::string loop(const base::Context& ctx);

  int executed = 0;
  std::vector<project::ScriptStep> segments;
  std::vector<RecipeStep> recipe;

 private:
  void report(const std::string& title, const std::string& detail, int percent) const {
    if (progress_) progress_(title, detail, percent);
  }
  void pause(std::chrono::milliseconds d) const { pacedPause(d, cfg_.pace); }
  void focusBrowser() const;
  // The page's address, or "" when it cannot be read.
  std::string currentAddress() const;
  void leavePage() const;
  void execute(const api::AgentStepResponse& answer, bool found);

  api::Client& client_;
  recorder::Service& recorder_;
  const RunnerConfig& cfg_;
  cdp::Browser& browser_;
  cdp::Page page_;
  const RunRequest& asked_;  // as the user typed it
  const RunRequest& req_;  // with the defaults
  const ProgressFunc& progress_;
  const WaitForUserFunc& waitForUser_;
  // Browser calls are not ended by the user's stop: a step in progress runs to its end.
  base::Context browserCtx_ = base::Context::Background();
  std::set<std::string> seen_;
  // Sent whole with each request, so the agent knows which steps were already carried out.
  std::vector<api::AgentHistoryItem> history_;
};

std::string Session::currentAddress() const {
  auto info = page_.WithTimeout(kInfoLimit).Info(browserCtx_);
  return info.ok() ? info->url : "";
}

void Session::leavePage() const {
  // The recording goes on until the run finalises it: the page leaves the screen now.
  base::IgnoreError(page_.WithTimeout(kLoadLimit).Navigate(browserCtx_, "about:blank"),
                    "the page leaves the screen when it can; the run ends either way");
}

void Session::focusBrowser() const {
  auto info = page_.WithTimeout(kInfoLimit).Info(browserCtx_);
  if (!info.ok() || info->title.empty()) return;
  platform::Desktop& desktop = cfg_.desktop ? *cfg_.desktop : platform::SystemDesktop();
  recorder::FocusAndMeasureWindow(desktop, info->title);  // a window not in front is still recorded on the screen
}

std::string Session::loop(const base::Context& ctx) {
  const int limit = req_.max_steps;
  for (int u = 1;;) {
    if (u > limit) return kReasonStepLimit;
    if (ctx.Done()) return kReasonStopped;

    auto tab = detectNewActiveTab(browserCtx_, browser_, page_, seen_);
    if (tab.switchTo) {
      page_ = tab.page;
      base::IgnoreError(page_.Activate(browserCtx_), "the next look at the page reads whatever tab is in front");
      base::IgnoreError(page_.WithTimeout(kLoadLimit).WaitLoad(browserCtx_), "a page still loading is read as it is");
      pause(kAfterTabSwitch);
    }

    const int p = StepProgress(u, limit);
    const std::string title = fmt::sprintf(kStepTitleFmt, u, limit);
    report(title, kReadingPageDetail, p + kLookPercent);

    // Nothing of a page off the web reaches the agent, neither its controls nor
    // a picture of it: a click, a redirect or a new tab may have ended on a
    // local file or a browser page. The address is read before the page is
    // looked at and again once its picture is taken.
    const std::string address = currentAddress();
    if (auto offTheWeb = OffTheWebReason(address)) {
      leavePage();
      return *offTheWeb;
    }
    auto elements = extractVisibleElements(browserCtx_, page_);
    if (!elements.ok()) return kReasonDOMUnreadable;
    auto shot = page_.WithTimeout(kShotLimit).ScreenshotJPEG(browserCtx_, 55);
    if (auto offTheWeb = OffTheWebReason(currentAddress())) {
      leavePage();
      return *offTheWeb;
    }

    api::AgentStepRequest areq;
    areq.goal = asked_.goal;
    areq.url = address;
    areq.step_number = u;
    areq.max_steps = limit;
    areq.language = req_.language;
    areq.tone = req_.tone;
    areq.history = history_;
    areq.elements = *elements;
    if (shot.ok()) areq.screenshot_base64 = encodeBase64(*shot);

    auto answered = client_.DecideAgentStep(ctx, areq);
    if (!answered.ok()) return kReasonAgentErrorPrefix + answered.error().text();
    const api::AgentStepResponse& answer = *answered;

    if (auto question = QuestionFor(answer, req_.confirm_destructive)) {
      // A recording that cannot pause would keep what the user does by hand
      // (a password typed at a login): the run ends before asking.
      if (base::Error err = recorder_.Pause()) return fmt::sprintf(kReasonPauseFailedFmt, u, err.text());
      if (!waitForUser_ || !waitForUser_(question->title, question->prompt, u)) {
        return DeclinedReason(u, question->title);
      }
      focusBrowser();
      pause(kAfterUserAnswer);
      // Steps done while the recording stays paused would be narrated over nothing.
      if (base::Error err = recorder_.Resume(base::Context::Background())) {
        return fmt::sprintf(kReasonResumeFailedFmt, u, err.text());
      }
      // The user did the step by hand: ask the agent again for the same step.
      if (answer.action == kActionAskUser) continue;
    }

    const double start = Round2(recorder_.ElapsedSeconds());
    const api::AgentElement* el = FindElement(*elements, answer.element_id);
    std::optional<api::HighlightBox> box;
    std::string target = answer.caption;
    if (el) {
      box = BoxOf(*el);
      if (!el->text.empty()) target = el->text;
    }

    report(title, fmt::sprintf(kExecutingDetailFmt, answer.action, answer.caption), p + kActPercent);
    execute(answer, el != nullptr);
    const double end = StepEnd(start, recorder_.ElapsedSeconds());

    if (!base::TrimSpace(answer.narration).empty()) {
      project::ScriptStep seg;
      seg.id = static_cast<int>(segments.size()) + 1;
      seg.start_sec = start;
      seg.end_sec = end;
      seg.narration = answer.narration;
      seg.caption = answer.caption;
      seg.highlight_box = box;
      segments.push_back(std::move(seg));
    }
    history_.push_back({u, answer.action, target, answer.narration});
    recipe.push_back({u, answer.action, target, answer.value, answer.narration, answer.caption, box});
    ++executed;

    if (answer.done || answer.action == kActionFinish) return kReasonFinished;
    ++u;
  }
}

void Session::execute(const api::AgentStepResponse& answer, bool found) {
  const std::string& action = answer.action;
  const int id = answer.element_id;
  if (action == kActionClick || action == kActionType) {
    const bool click = action == kActionClick;
    if (found) {
      if (smoothScrollToElement(browserCtx_, page_, id, kScrollToElementMs)) pause(kAfterScrollToClick);
      showAICursor(browserCtx_, page_, id, true);
      pause(click ? kCursorBeforeClick : kCursorBeforeType);
      // The lookup and what is done with the element share one limit.
      auto view = page_.WithTimeout(kLookupLimit);
      auto element = view.Find(browserCtx_, ElementSelector(id));
      if (element.ok() && element->Click(browserCtx_, "left", 1).ok() && !click) {
        base::IgnoreError(element->SelectAll(browserCtx_), "typing replaces nothing more, and types all the same");
        if (base::Error err = typeHumanPaced(browserCtx_, page_, *element, answer.value)) {
          // The step stays in the script as the agent meant it; the agent sees the field at its next look.
          base::LogLine(fmt::format("autopilot: nothing typed into element {}: {}", id, err.text()));
        }
      }
    }
    pause(click ? kAfterClick : kAfterType);
  } else if (action == kActionWait) {
    if (found) {
      if (smoothScrollToElement(browserCtx_, page_, id, kScrollToElementMs)) pause(kAfterScrollToWait);
      showAICursor(browserCtx_, page_, id, false);
    }
    pause(kWaitAction);
  } else if (action == kActionScroll) {
    smoothScrollBy(browserCtx_, page_, kScrollByPixels, kScrollByMs);
    pause(kAfterScroll);
  } else if (action == kActionFinish) {
    pause(kFinishHold);
  }
}

// How the controlled browser starts: the run's profile (the studio's own
// unless the configuration names one) and the configuration's switches.
LaunchConfig launchConfigFor(const RunnerConfig& cfg) {
  LaunchConfig launchCfg;
  launchCfg.profileDir = cfg.profileDir.empty() ? config::BrowserProfileDir() : cfg.profileDir;
  launchCfg.extraSwitches = cfg.extraSwitches;
  return launchCfg;
}

// The run records the browser window at 30 frames per second, without the pointer.
recorder::Options runRecordingOptions() {
  recorder::Options recOpts;
  recOpts.fps = 30;
  recOpts.hide_mouse = true;
  return recOpts;
}

// The browser started and answering on its pipe, which is the connection.
base::Result<LaunchedBrowser> startBrowser(const base::Context& ctx, const std::string& browserPath,
                                           const RunnerConfig& cfg) {
  auto launched = launchBrowserWithFallback(ctx, browserPath, launchConfigFor(cfg));
  if (!launched.ok()) return base::Errorf(kErrBrowserStartFmt, launched.error());
  auto pages = launched->browser->Pages(ctx);
  if (!pages.ok()) {
    launched->cleanup();
    return base::Errorf(kErrDevToolsFmt, pages.error());
  }
  return std::move(launched).value();
}

// Reading and writing the cookie jar get a few seconds each, whatever the run's own context.
template <typename Fn>
void withCookieLimit(Fn&& fn) {
  auto [cookieCtx, cancelCookies] = base::Context::WithTimeout(base::Context::Background(), kCookieLimit);
  fn(cookieCtx);
  cancelCookies();
}

// The run's first page, loaded, its browser window focused and measured for the recording.
base::Result<cdp::Page> openStartPage(const base::Context& ctx, cdp::Browser& browser, const std::string& url,
                                      const RunnerConfig& cfg) {
  auto opened = browser.NewPage(ctx, url);
  if (!opened.ok()) {
    if (opened.error().isContextEnd()) return opened.error();
    return base::Error(fmt::sprintf(kErrOpenPageFmt, DescribePageFailure(opened.error().text())))
        .withDetail(url + ": " + opened.error().text());
  }
  cdp::Page page = *opened;
  const base::Context background = base::Context::Background();
  base::IgnoreError(page.WithTimeout(kLoadLimit).WaitLoad(background), "a page still loading is recorded as it is");
  pacedPause(kAfterFirstLoad, cfg.pace);
  auto info = page.WithTimeout(kInfoLimit).Info(background);
  if (info.ok() && !info->title.empty()) {
    platform::Desktop& desktop = cfg.desktop ? *cfg.desktop : platform::SystemDesktop();
    recorder::FocusAndMeasureWindow(desktop, info->title);  // a window not in front is still recorded on the screen
  }
  pacedPause(kAfterWindowFocus, cfg.pace);
  return page;
}

// The answer of a run from its recording, its step count and why it ended.
RunResult runResultFrom(const recorder::RecordingResult& recorded, int executed, const std::string& reason) {
  RunResult result;
  result.project_dir = recorded.project_dir;
  result.raw_video_path = recorded.raw_video_path;
  result.proxy_video_path = recorded.proxy_video_path;
  result.raw_size_mb = recorded.raw_size_mb;
  result.proxy_size_mb = recorded.proxy_size_mb;
  result.duration_sec = recorded.duration_sec;
  result.steps_executed = executed;
  result.stopped_reason = reason;
  return result;
}

// The run's script, saved in the project, and its recipe when one was asked for.
void keepRunOutputs(const std::string& projectDir, const RunRequest& asked, const RunRequest& req, Session& session,
                    RunResult& result) {
  result.script = BuildAutopilotScript(asked.goal, std::move(session.segments));
  // The page still gets the script (and saves it again with the project); the
  // reason the run ended says it is not on disk.
  if (base::Error err = project::SaveScript(projectDir, result.script)) {
    result.stopped_reason += fmt::sprintf(kScriptNotSavedFmt, err.text());
  }
  if (!req.save_recipe) return;
  Recipe recipe{asked.goal, req.language, req.tone, std::move(session.recipe), asked.url};
  const std::string path = base::JoinPath(projectDir, project::kRecipeFile);
  // A recipe that could not be written is not offered to the user.
  if (base::WriteJsonFile(path, recipe.toJson(), 0644).ok()) result.recipe_path = path;
}

}  // namespace

Runner::Runner(api::Client& client, recorder::Service& recorder, RunnerConfig cfg)
    : client_(client), recorder_(recorder), cfg_(std::move(cfg)) {}

base::Result<RunResult> Runner::Run(const base::Context& ctx, const std::string& projectDir, const RunRequest& asked,
                                    const ProgressFunc& progress, const WaitForUserFunc& waitForUser) {
  auto report = [&](const std::string& title, const std::string& detail, int percent) {
    if (progress) progress(title, detail, percent);
  };
  if (asked.url.empty() || asked.goal.empty()) {
    return base::Error(kErrMissingURLOrGoal);
  }
  // Refused before any browser starts: nothing opens it, nothing records it.
  RETURN_IF_ERROR(CheckStartAddress(asked.url));
  const RunRequest req = WithDefaults(asked);
  std::string browserPath = cfg_.browserPath;
  if (browserPath.empty()) {
    TRY(browserPath, findBrowserBinary());
  }

  report(kOpeningBrowserTitle, kOpeningBrowserDetail, 5);
  TRY(LaunchedBrowser launched, startBrowser(ctx, browserPath, cfg_));
  base::ScopeExit cleanup(launched.cleanup);
  cdp::Browser& browser = *launched.browser;
  const std::string cookiesPath = cfg_.cookiesPath.empty() ? cookiesFilePath() : cfg_.cookiesPath;
  base::ScopeExit closing([&] {
    withCookieLimit([&](const base::Context& c) { saveBrowserCookies(c, browser, cookiesPath); });
    base::IgnoreError(browser.Close(base::Context::Background()),
                      "the browser is killed by the cleanup when it does not close");
    pacedPause(kAfterBrowserClose, cfg_.pace);
  });
  withCookieLimit([&](const base::Context& c) { restoreBrowserCookies(c, browser, cookiesPath); });
  TRY(cdp::Page page, openStartPage(ctx, browser, asked.url, cfg_));

  report(kStartingRecordingTitle, kStartingRecordingDetail, 12);
  // Only the stop protocol of the recorder ends its processes, never the user's stop.
  const base::Context background = base::Context::Background();
  if (auto err = recorder_.Start(background, projectDir, runRecordingOptions())) {
    return base::Errorf(kErrRecordingStartFmt, err);
  }
  Session session(client_, recorder_, cfg_, browser, page, asked, req, progress, waitForUser);
  const std::string reason = session.loop(ctx);

  report(kFinishingTitle, kFinishingDetail, 90);
  auto recorded = recorder_.StopAndFinalize(background);
  if (!recorded.ok()) return base::Errorf(kErrRecordingFinishFmt, recorded.error());
  RunResult result = runResultFrom(*recorded, session.executed, reason);
  const size_t segmentCount = session.segments.size();
  keepRunOutputs(projectDir, asked, req, session, result);
  report(kDoneTitle, fmt::sprintf(kDoneDetailFmt, static_cast<int>(segmentCount)), 100);
  return result;
}

}  // namespace korvel::autopilot
