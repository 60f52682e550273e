// A whole Autopilot run: a visible Chromium on a private X screen, a small web
// application on loopback, the development cloud's agent, the real recorder.
#include "autopilot/runner.h"
#include "autopilot/run_rules.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "autopilot/controlled_browser.h"
#include "autopilot_fixture.h"
#include "base/files.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/decoded.h"
#include "support/fake_desktop.h"
#include "support/xvfb_server.h"

namespace korvel::autopilot {
namespace {

// The link is the only control on this page, so scripted answers with element_id 1 act on it, and
// recipes name it by its text, "Abrir detalle". Its target opens a second tab, which the run must
// follow to find the order button.
constexpr const char* kHome = R"html(<!doctype html><html><head><title>Demo ERP</title></head>
<body style="margin:40px;font:16px sans-serif">
<p><a href="/detail" target="_blank" style="display:inline-block;padding:8px">Abrir detalle</a></p>
</body></html>)html";

// What the browser did is observed from the server: a click on the button requests /confirmed, and
// each input event sends the whole field value to /typed. The fixture keeps just the latest value
// handled, so a finished text replaces its beginnings.
constexpr const char* kDetail = R"html(<!doctype html><html><head><title>Detalle</title></head>
<body style="margin:40px;font:16px sans-serif">
<button style="width:200px;height:40px" onclick="fetch('/confirmed')">Confirmar pedido</button>
<p><input id="name" placeholder="Nombre del cliente" style="width:300px;height:30px"
       oninput="fetch('/typed?v=' + encodeURIComponent(this.value))"></p>
</body></html>)html";

// Wires a run around one X screen: the fake desktop is built on it, the recorder on the desktop,
// and the runner gets the recorder and a logged-in client. Tests that swap the agent reconfigure
// client_ after SetUp and rely on the runner using that same object.
class AutopilotRun : public ::testing::Test {
 protected:
  // DISPLAY has to be set before anything opens the screen, and the runner is built last, from the
  // finished config. A failed ASSERT here makes gtest skip the test body.
  void SetUp() override {
    auto x = korvel::testing::XvfbServer::Start(1024, 640);
    ASSERT_TRUE(x.ok()) << x.error().text();
    xvfb_ = std::move(x.value());
    // The browser, the recorder and the desktop services all use this screen.
    ::setenv("DISPLAY", xvfb_->display().c_str(), 1);
    // The size repeats the 1024x640 of the X server and of the browser's window-size switch;
    // changing one means changing all three.
    desktop_ = std::make_unique<korvel::testing::FakeDesktop>(xvfb_->display(), 1024, 640);
    recorder::ServiceConfig rc;
    rc.desktop = desktop_.get();
    recorder_ = std::make_unique<recorder::Service>(rc);
    ASSERT_TRUE(cloud_.ok());
    auto login = client_.Login(ctx_, cloud_.url(), korvel::testing::CloudDevServer::kEmail,
                               korvel::testing::CloudDevServer::kPassword);
    ASSERT_TRUE(login.ok()) << login.error().text();
    client_.Configure(login->tenant_url, login->access_token);

    app_.Html("/", kHome);
    app_.Html("/detail", kDetail);
    // Handlers run on the server's threads while the test thread is inside Run, so typed_ is
    // guarded by mu_ and confirmed_ is atomic.
    app_.Get("/typed", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu_);
      typed_ = req.get_param_value("v");
      res.set_content("ok", "text/plain");
    });
    app_.Get("/confirmed", [this](const httplib::Request&, httplib::Response& res) {
      ++confirmed_;
      res.set_content("ok", "text/plain");
    });
    project_ = base::JoinPath(work_.path(), "project");
    ASSERT_FALSE(base::MkdirAll(project_));

    RunnerConfig& cfg = cfg_;
    cfg.profileDir = base::JoinPath(work_.path(), "browser-profile");
    cfg.cookiesPath = base::JoinPath(work_.path(), "browser-cookies.json");
    cfg.extraSwitches = {{"disable-gpu", ""}, {"disable-component-update", ""}, {"window-size", "1024,640"}};
    cfg.desktop = desktop_.get();
    // A twentieth of the viewer's pace: the waits are there for people to
    // follow, the tests wait for what they check.
    cfg.pace = 0.05;
    runner_ = std::make_unique<Runner>(client_, *recorder_, cfg);
  }

  // A run at another pace, for a test whose page must answer a click within
  // the pause after it.
  void setPace(double pace) {
    // The config is handed over when a runner is built, so changing cfg_ alone is not enough. Call
    // this before Run.
    cfg_.pace = pace;
    runner_ = std::make_unique<Runner>(client_, *recorder_, cfg_);
  }

  // A real agent takes a while to answer; the first answer here too, so the
  // recording has frames before a first-step question pauses it.
  void slowFirstAnswer() { korvel::testing::CloudDevFault(cloud_.url(), "/api/studio/agent/step", 0, "", 1, 1500); }

  // Progress that holds each look at the page until the capture has begun: a
  // busy machine can take longer to start FFmpeg than an agent takes to answer,
  // and a run stopped before the first frame has no recording to keep.
  ProgressFunc afterCaptureStarts(ProgressFunc inner = nullptr) {
    // inner is captured by value because the wrapper outlives this call. The run waits while the
    // callback sleeps, which is what holds back the look at the page.
    return [this, inner](const std::string& title, const std::string& detail, int percent) {
      if (title.rfind("Piloto Automático · Paso", 0) == 0) {
        const std::string first = base::JoinPath(project_, "capture_seg_001.mp4");
        // Waits at most 600 x 50 ms = 30 s, then lets the run go on and leaves the failure to the
        // test's own checks. Once the file is there, later steps pass without waiting.
        for (int i = 0; i < 600 && !base::PathExists(first); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      }
      if (inner) inner(title, detail, percent);
    };
  }

  RunRequest request(const std::string& goal) {
    RunRequest req;
    req.url = app_.url("/");
    req.goal = goal;
    req.max_steps = 8;
    req.save_recipe = true;
    return req;
  }

  // Members are destroyed in reverse order: the runner goes before the recorder it was given, the
  // recorder before the desktop, and the X screen after all three. Keep this order when adding
  // members.
  base::Context ctx_ = base::Context::Background();
  korvel::testing::TempDir work_;
  std::unique_ptr<korvel::testing::XvfbServer> xvfb_;
  korvel::testing::CloudDevServer cloud_;
  std::unique_ptr<korvel::testing::FakeDesktop> desktop_;
  api::Client client_;
  std::unique_ptr<recorder::Service> recorder_;
  testing::PageServer app_;
  RunnerConfig cfg_;
  std::unique_ptr<Runner> runner_;
  std::string project_;
  std::mutex mu_;
  std::string typed_;
  std::atomic<int> confirmed_{0};
};

// Follows one run from end to end: a question at step 1, a click on the link, a click and typing
// in the tab it opened, then finish. The web application, the project files and the returned
// result must all agree.
TEST_F(AutopilotRun, RecordsClicksTypesAsksOnceAndWritesScriptAndRecipe) {
  struct Asked {
    std::string title, prompt;
    int step;
  };
  std::vector<Asked> asked;
  std::vector<int> percents;
  slowFirstAnswer();
  auto result =
      runner_->Run(ctx_, project_, request("login y confirmar un pedido"),
                   afterCaptureStarts([&](const std::string&, const std::string&, int p) { percents.push_back(p); }),
                   [&](const std::string& title, const std::string& prompt, int step) {
                     asked.push_back({title, prompt, step});
                     return true;
                   });
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->stopped_reason, "Tutorial completado automáticamente por la IA");

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Autenticación o intervención requerida");
  EXPECT_EQ(asked[0].step, 1);
  EXPECT_FALSE(asked[0].prompt.empty());

  // Typed into the field, followed the new tab and clicked in it.
  {
    std::lock_guard<std::mutex> lock(mu_);
    EXPECT_EQ(typed_, "KORVEL demo");
  }
  EXPECT_EQ(confirmed_.load(), 1);
  EXPECT_EQ(result->steps_executed, 4);  // click, click, type, finish; the question is no step

  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project_, "raw_capture.mp4")));
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project_, "proxy_ai.mp4")));
  EXPECT_EQ(result->raw_video_path, base::JoinPath(project_, "raw_capture.mp4"));
  EXPECT_GT(result->duration_sec, 1);

  auto script = base::ReadJsonFile(base::JoinPath(project_, "script.json"));
  ASSERT_TRUE(script.ok()) << script.error().text();
  EXPECT_EQ((*script)["title"], "login y confirmar un pedido");
  EXPECT_EQ((*script)["tags"], base::Json::parse(R"(["korvel","tutorial","guia"])"));
  const auto& segs = (*script)["segments"];
  ASSERT_EQ(segs.size(), 4u);
  double previousEnd = 0;
  for (size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(segs[i]["id"], static_cast<int>(i) + 1);
    const double start = segs[i]["start_sec"].get<double>(), end = segs[i]["end_sec"].get<double>();
    EXPECT_GE(start, previousEnd - 0.01) << i;
    EXPECT_GT(end, start + 0.4) << i;
    previousEnd = end;
    // Indexes 0 to 2 are the two clicks and the typing, which act on listed elements. Their boxes
    // are fractions, so each value lies between 0 and 1, and the width cannot be zero.
    if (i < 3) {
      ASSERT_TRUE(segs[i].contains("highlight_box")) << i;
      const auto& box = segs[i]["highlight_box"];
      for (const char* k : {"x", "y", "w", "h"}) {
        EXPECT_GE(box[k].get<double>(), 0) << k;
        EXPECT_LE(box[k].get<double>(), 1) << k;
      }
      EXPECT_GT(box["w"].get<double>(), 0);
    }
  }
  EXPECT_FALSE(segs[3].contains("highlight_box"));  // finishing acts on no element

  auto recipe = base::ReadJsonFile(base::JoinPath(project_, "recipe.json"));
  ASSERT_TRUE(recipe.ok()) << recipe.error().text();
  EXPECT_EQ(result->recipe_path, base::JoinPath(project_, "recipe.json"));
  EXPECT_EQ((*recipe)["language"], "es");
  EXPECT_EQ((*recipe)["tone"], "didactico");
  ASSERT_EQ((*recipe)["steps"].size(), 4u);
  EXPECT_EQ((*recipe)["steps"][0]["target"], "Abrir detalle");
  EXPECT_EQ((*recipe)["steps"][1]["target"], "Confirmar pedido");  // in the tab the link opened
  EXPECT_EQ((*recipe)["steps"][2]["action"], "type");
  EXPECT_EQ((*recipe)["steps"][2]["target"], "Nombre del cliente");
  EXPECT_EQ((*recipe)["steps"][2]["value"], "KORVEL demo");
  EXPECT_FALSE((*recipe)["steps"][0].contains("value"));
  EXPECT_EQ((*recipe)["steps"][3]["action"], "finish");

  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.front(), 5);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_FALSE(recorder_->IsRecording());
}

// The cancel arrives inside the progress callback of step 1, so that step is already under way: it
// counts as executed and keeps its segment, and Run still returns a result rather than an error.
TEST_F(AutopilotRun, StopMidRunStillLeavesRecordingAndScript) {
  auto [ctx, cancel] = base::Context::WithCancel(ctx_);
  // The user stops while the first action runs.
  auto stopAtFirstAction = [&, cancel = cancel](const std::string&, const std::string& detail, int) {
    if (detail.rfind("Ejecutando", 0) == 0) cancel();
  };
  auto result = runner_->Run(ctx, project_, request("confirmar un pedido"), afterCaptureStarts(stopAtFirstAction));
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->stopped_reason, "Detenido por el usuario");
  EXPECT_EQ(result->steps_executed, 1);
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project_, "raw_capture.mp4")));
  auto script = base::ReadJsonFile(base::JoinPath(project_, "script.json"));
  ASSERT_TRUE(script.ok());
  EXPECT_EQ((*script)["segments"].size(), 1u);
}

// Cancelling while a request is in flight gives another stop reason than cancelling during an
// action: the agent error, with no step executed. What was recorded until then is still kept.
TEST_F(AutopilotRun, StopDuringAStalledAgentRequestEndsItWithItsError) {
  // The agent would not answer for a minute.
  korvel::testing::CloudDevFault(cloud_.url(), "/api/studio/agent/step", 0, "", 1, 60000);
  auto [ctx, cancel] = base::Context::WithCancel(ctx_);
  std::thread stopper;
  auto stopOnceAsked = [&, cancel = cancel](const std::string& title, const std::string&, int) {
    // The space after the 1 keeps "Paso 10" from matching. The joinable check starts one thread
    // however often the title is reported; assigning over a joinable std::thread would terminate
    // the process.
    if (title.rfind("Piloto Automático · Paso 1 ", 0) != 0 || stopper.joinable()) return;
    stopper = std::thread([this, cancel] {
      // Polls the cloud's request log so that the cancel falls while the agent's answer is
      // pending; sent earlier, it could stop the run before the request and prove nothing about
      // the stall.
      auto asked = [&] {
        for (const auto& r : korvel::testing::CloudDevRequests(cloud_.url())) {
          if (r["path"] == "/api/studio/agent/step") return true;
        }
        return false;
      };
      // After 300 polls 50 ms apart, about 15 s plus the time of the queries, it cancels even if
      // no request was seen.
      for (int i = 0; i < 300 && !asked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      cancel();
    });
  };
  const auto t0 = std::chrono::steady_clock::now();
  auto result = runner_->Run(ctx, project_, request("confirmar"), afterCaptureStarts(stopOnceAsked));
  const auto took = std::chrono::steady_clock::now() - t0;
  // Joined before the first ASSERT, since a fatal failure returns from the test and destroying a
  // joinable std::thread terminates the process.
  if (stopper.joinable()) stopper.join();
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->stopped_reason.rfind("Error consultando al agente IA: ", 0), 0u) << result->stopped_reason;
  EXPECT_EQ(result->steps_executed, 0);
  // The bound sits below the 60 s stall, so a run that waited for the full answer cannot pass.
  EXPECT_LT(took, std::chrono::seconds(45)) << "the run waited for the stalled agent";
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project_, "raw_capture.mp4")));
}

// A declined question still gives a result, with a stop reason and a script, whereas a recorder
// that is already busy makes Run return an error.
TEST_F(AutopilotRun, ADeclinedQuestionEndsTheLoopAndAManualRecordingBlocksTheStart) {
  slowFirstAnswer();
  auto declined = runner_->Run(ctx_, project_, request("login"), afterCaptureStarts(),
                               [](const std::string&, const std::string&, int) { return false; });
  ASSERT_TRUE(declined.ok()) << declined.error().text();
  EXPECT_EQ(declined->stopped_reason, "Detenido en paso 1: Autenticación o intervención requerida");
  EXPECT_EQ(declined->steps_executed, 0);
  auto script = base::ReadJsonFile(base::JoinPath(project_, "script.json"));
  ASSERT_TRUE(script.ok());
  // A script without segments is written with null here, not with an empty array.
  EXPECT_TRUE((*script)["segments"].is_null());

  const std::string manual = base::JoinPath(work_.path(), "manual");
  ASSERT_FALSE(base::MkdirAll(manual));
  recorder::Options opts;
  opts.fps = 10;
  ASSERT_FALSE(recorder_->Start(ctx_, manual, opts));
  auto blocked = runner_->Run(ctx_, project_, request("confirmar"));
  EXPECT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().text(), "no se pudo iniciar la grabación del piloto: ya hay una grabación en curso");
  (void)recorder_->Stop();
}

// Provokes two failures in one run and checks that neither hides the other: the capture cannot go
// on after the question, and the script cannot be written. Both end up in the stop reason while
// the result itself stays ok.
TEST_F(AutopilotRun, ARecordingThatCannotResumeEndsTheRunAndAnUnsavedScriptIsSaid) {
  // "script.json" cannot be replaced: a folder stands in its place.
  ASSERT_FALSE(base::MkdirAll(base::JoinPath(project_, "script.json/kept")));
  slowFirstAnswer();
  // While the user answers, the next capture segment's name comes to point
  // into a folder that does not exist, so the capture cannot resume.
  const std::string nowhere = base::JoinPath(work_.path(), "gone/capture.mp4");
  auto result = runner_->Run(ctx_, project_, request("login"), afterCaptureStarts(),
                             [&](const std::string&, const std::string&, int) {
                               // The first segment is capture_seg_001.mp4, so the resumed capture
                               // writes number 002, and opening it through the link fails. The
                               // callback answers yes only if the link was made; otherwise the run
                               // ends as declined and the reason check below fails.
                               const std::string next = base::JoinPath(project_, "capture_seg_002.mp4");
                               return ::symlink(nowhere.c_str(), next.c_str()) == 0;
                             });
  ASSERT_TRUE(result.ok()) << result.error().text();
  const std::string& reason = result->stopped_reason;
  EXPECT_EQ(reason.rfind("Detenido en paso 1: no se pudo reanudar la grabación (", 0), 0u) << reason;
  EXPECT_NE(reason.find(" · el guion no se pudo guardar en el proyecto: "), std::string::npos) << reason;
  EXPECT_EQ(result->steps_executed, 0);
  // What was recorded before the question is kept, and the session is over.
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project_, "raw_capture.mp4")));
  EXPECT_GT(result->duration_sec, 0);
  EXPECT_FALSE(recorder_->IsRecording());
  EXPECT_EQ(result->script.title, "login");
}

// An agent that answers from a script, and notes what it was asked.
class ScriptedAgent {
 public:
  // Needs at least one answer: answers_.size() - 1 is unsigned and wraps on an empty list. Answers
  // are given by order of arrival, whatever the request holds. The sleep comes before the lock, so
  // it does not block requests().
  explicit ScriptedAgent(std::vector<std::string> answers) : answers_(std::move(answers)) {
    server_.Post("/api/studio/agent/step", [this](const httplib::Request& req, httplib::Response& res) {
      // Answers take a moment, as a real agent's do, so every recorded
      // stretch between two questions holds frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(base::ParseJson(req.body).value());
      // Once the script is used up, the last answer repeats. With 8 answers, the ninth request
      // gives min(8, 7) = 7; with a single answer every request gets index 0.
      const size_t i = std::min(requests_.size() - 1, answers_.size() - 1);
      // "500:<body>" answers a failure.
      if (answers_[i].rfind("500:", 0) == 0) {
        res.status = 500;
        res.set_content(answers_[i].substr(4), "application/json");
        return;
      }
      res.set_content(answers_[i], "application/json");
    });
  }
  std::string url() const { return server_.url(""); }
  std::vector<base::Json> requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }

 private:
  std::vector<std::string> answers_;
  testing::PageServer server_;
  std::mutex mu_;
  std::vector<base::Json> requests_;
};

// Eight answers become five steps. The three questions are asked within step 1 and the click on
// element 999 completes it; the destructive click is step 2, hover 3, scroll 4 and finish 5.
TEST_F(AutopilotRun, QuestionsRepeatTheStepAndEveryAnswerIsRecordedByItsRules) {
  ScriptedAgent agent({
      R"({"action":"ask_user","caption":"Login"})",
      R"({"action":"ask_user","caption":"Login","user_prompt":"Entra con tu cuenta"})",
      R"({"action":"ask_user","caption":"Login"})",
      // An element the page never listed: no box, the caption as target.
      R"({"action":"click","element_id":999,"narration":"Uno","caption":"Fantasma"})",
      // A destructive click on a listed element, confirmed by the user.
      R"({"action":"click","element_id":1,"narration":"Dos","caption":"Abrir","is_destructive":true})",
      // No action of its own: nothing happens and the step lasts 2 s.
      R"({"action":"hover","narration":"Tres","caption":"Pasar"})",
      // Not narrated: history and recipe, no segment.
      R"({"action":"scroll","narration":"  ","caption":"Bajar"})",
      R"({"action":"finish","caption":"Fin","done":true})",
  });
  client_.Configure(agent.url(), "token");
  struct Asked {
    std::string title, prompt;
    int step;
  };
  std::vector<Asked> asked;
  RunRequest req = request("un objetivo");
  req.confirm_destructive = true;
  auto result =
      runner_->Run(ctx_, project_, req, nullptr, [&](const std::string& title, const std::string& prompt, int step) {
        asked.push_back({title, prompt, step});
        return true;
      });
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->stopped_reason, "Tutorial completado automáticamente por la IA");
  EXPECT_EQ(result->steps_executed, 5);

  ASSERT_EQ(asked.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(asked[i].step, 1);
    EXPECT_EQ(asked[i].title, "Autenticación o intervención requerida");
  }
  EXPECT_EQ(asked[0].prompt, kPromptUserAction);
  EXPECT_EQ(asked[1].prompt, "Entra con tu cuenta");
  EXPECT_EQ(asked[3].step, 2);
  EXPECT_EQ(asked[3].title, "Confirmación de acción sensible");
  EXPECT_EQ(asked[3].prompt,
            "El agente está por ejecutar una acción sensible (Abrir). Realízala manualmente o aprueba para continuar.");

  // Step numbers and history as the agent saw them.
  auto reqs = agent.requests();
  ASSERT_EQ(reqs.size(), 8u);
  const int steps[] = {1, 1, 1, 1, 2, 3, 4, 5};
  for (size_t i = 0; i < reqs.size(); ++i) {
    EXPECT_EQ(reqs[i]["step_number"], steps[i]) << i;
    EXPECT_EQ(reqs[i]["max_steps"], 8);
    EXPECT_EQ(reqs[i]["goal"], "un objetivo");
    EXPECT_EQ(reqs[i]["language"], "es");
    EXPECT_EQ(reqs[i]["tone"], "didactico");
  }
  // Questions leave no trace in the history: it is still null at the fourth request and holds one
  // entry at the fifth, after the first click. With no such element on the page, the target is the
  // caption.
  EXPECT_TRUE(reqs[3]["history"].is_null());
  EXPECT_EQ(base::DumpJsonCompact(reqs[4]["history"]),
            R"([{"step":1,"action":"click","target":"Fantasma","narration":"Uno"}])");
  EXPECT_EQ(reqs[0]["url"], app_.url("/"));
  EXPECT_FALSE(reqs[0]["elements"].empty());
  EXPECT_FALSE(reqs[0].value("screenshot_base64", "").empty());

  auto script = base::ReadJsonFile(base::JoinPath(project_, "script.json"));
  ASSERT_TRUE(script.ok());
  const auto& segs = (*script)["segments"];
  // Of the five steps only Uno, Dos and Tres have narration. The scroll's two spaces count as
  // blank, and the finish answer has none at all.
  ASSERT_EQ(segs.size(), 3u);
  EXPECT_EQ(segs[0]["narration"], "Uno");
  EXPECT_FALSE(segs[0].contains("highlight_box"));
  EXPECT_EQ(segs[1]["narration"], "Dos");
  EXPECT_TRUE(segs[1].contains("highlight_box"));
  EXPECT_EQ(segs[2]["id"], 3);
  // A tolerance of 1e-9 admits floating-point rounding but not a measured duration, so the 2 s are
  // exact even at the fixture's reduced pace.
  EXPECT_NEAR(segs[2]["end_sec"].get<double>() - segs[2]["start_sec"].get<double>(), 2.0, 1e-9);

  auto recipe = base::ReadJsonFile(base::JoinPath(project_, "recipe.json"));
  ASSERT_TRUE(recipe.ok());
  ASSERT_EQ((*recipe)["steps"].size(), 5u);
  EXPECT_EQ((*recipe)["steps"][0]["target"], "Fantasma");
  // For a listed element the recipe takes the text on the page, not the caption "Abrir" the agent
  // gave.
  EXPECT_EQ((*recipe)["steps"][1]["target"], "Abrir detalle");
  EXPECT_EQ((*recipe)["steps"][3]["action"], "scroll");
  EXPECT_EQ((*recipe)["steps"][3]["step"], 4);
}

// Two runs on the same project: the first stops at max_steps after one silent step, the second at
// the agent's failure. Both return a result, told apart by stopped_reason and steps_executed.
TEST_F(AutopilotRun, AFailingAgentEndsTheLoopWithItsErrorAndTheStepLimitEndsIt) {
  // Not narrated: the run's script has no segments at all.
  ScriptedAgent agent({R"({"action":"wait","element_id":1,"narration":"","caption":"Esperar"})"});
  client_.Configure(agent.url(), "token");
  RunRequest req = request("esperar");
  req.max_steps = 1;
  auto limited = runner_->Run(ctx_, project_, req, afterCaptureStarts());
  ASSERT_TRUE(limited.ok()) << limited.error().text();
  EXPECT_EQ(limited->stopped_reason, "Objetivo completado por la IA");
  EXPECT_EQ(limited->steps_executed, 1);
  auto script = base::ReadJsonFile(base::JoinPath(project_, "script.json"));
  ASSERT_TRUE(script.ok()) << script.error().text();
  EXPECT_TRUE((*script)["segments"].is_null());
  // The recipe still lists the step that was executed without narration.
  EXPECT_EQ(limited->recipe_path, base::JoinPath(project_, "recipe.json"));
  auto recipe = base::ReadJsonFile(base::JoinPath(project_, "recipe.json"));
  ASSERT_TRUE(recipe.ok()) << recipe.error().text();
  ASSERT_EQ((*recipe)["steps"].size(), 1u);
  const auto& step = (*recipe)["steps"][0];
  EXPECT_EQ(step["step"], 1);
  EXPECT_EQ(step["action"], "wait");
  EXPECT_EQ(step["target"], "Abrir detalle");
  EXPECT_EQ(step["narration"], "");
  EXPECT_TRUE(step.contains("highlight_box"));

  ScriptedAgent broken({R"(500:{"message":"agente caído"})"});
  client_.Configure(broken.url(), "token");
  // The first run left a recipe; it has to go, or the check that the second run writes none could
  // not tell them apart.
  ASSERT_FALSE(base::RemoveFile(base::JoinPath(project_, "recipe.json")));
  req.max_steps = 8;
  req.save_recipe = false;
  auto failed = runner_->Run(ctx_, project_, req, afterCaptureStarts());
  ASSERT_TRUE(failed.ok()) << failed.error().text();
  EXPECT_EQ(failed->stopped_reason.rfind("Error consultando al agente IA: ", 0), 0u) << failed->stopped_reason;
  EXPECT_GT(failed->stopped_reason.size(), std::string("Error consultando al agente IA: ").size());
  EXPECT_EQ(failed->steps_executed, 0);
  EXPECT_EQ(failed->recipe_path, "");
  EXPECT_FALSE(base::PathExists(base::JoinPath(project_, "recipe.json")));
}

// The file address is tried with spaces around it, an upper-case scheme and a host name, since the
// check must not depend on one exact spelling. The view-source entry wraps an address that is
// accepted on its own.
TEST_F(AutopilotRun, AStartOffTheWebIsRefusedBeforeTheBrowserOpensAndNothingIsSent) {
  const std::string secret = base::JoinPath(work_.path(), "secret.txt");
  ASSERT_FALSE(base::WriteFileAtomic(secret, "contraseña del banco: 1234"));
  ScriptedAgent agent({R"({"action":"finish","caption":"Fin","done":true})"});
  client_.Configure(agent.url(), "token");
  const std::string refused[] = {
      "file://" + secret,
      "  file://" + secret + "  ",
      "FILE://" + secret,
      "file://localhost" + secret,
      "data:text/html,<p>hola</p>",
      "javascript:alert(document.cookie)",
      "about:blank",
      "view-source:" + app_.url("/"),
      "chrome://version",
      "ftp://127.0.0.1/secret.txt",
  };
  for (const std::string& url : refused) {
    RunRequest req = request("leer el archivo");
    req.url = url;
    std::vector<std::string> titles;
    auto r = runner_->Run(ctx_, project_, req,
                          [&](const std::string& title, const std::string&, int) { titles.push_back(title); });
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_EQ(r.error().text().rfind(
                  "el Piloto Automático solo abre direcciones web que empiezan por http:// o https://, no ", 0),
              0u)
        << r.error().text();
    EXPECT_EQ(titles, std::vector<std::string>{}) << url << ": the browser was started";
  }
  EXPECT_EQ(agent.requests().size(), 0u) << "the agent was shown a page off the web";
  EXPECT_EQ(base::ListDir(project_), std::vector<std::string>{}) << "nothing is recorded or written";
  EXPECT_FALSE(recorder_->IsRecording());
}

// Here the start address is accepted and the page leaves the web later, through a click, so the
// address has to be looked at again before each request to the agent.
TEST_F(AutopilotRun, APageThatLeavesTheWebEndsTheRunBeforeTheAgentSeesIt) {
  app_.Html("/leave", R"html(<!doctype html><html><head><title>Salida</title></head>
<body style="margin:40px;font:16px sans-serif">
<p><a href="about:blank" style="display:inline-block;padding:8px">Salir de la web</a></p>
</body></html>)html");
  const std::string secret = base::JoinPath(work_.path(), "secret.txt");
  ASSERT_FALSE(base::WriteFileAtomic(secret, "contraseña del banco: 1234"));
  // The first answer still counts as a step and keeps its narration although it opens nothing. The
  // second clicks the link to about:blank. The third must never be requested.
  ScriptedAgent agent({
      // No such action: the page stays where it is.
      R"({"action":"navigate","value":"file://)" + secret + R"(","narration":"Uno","caption":"Abrir archivo"})",
      // The link leaves the web.
      R"({"action":"click","element_id":1,"narration":"Dos","caption":"Salir"})",
      R"({"action":"finish","caption":"Fin","done":true})",
  });
  client_.Configure(agent.url(), "token");
  // Four times the fixture's pace of 0.05. setPace builds a new runner, on the client configured
  // just above.
  setPace(0.2);  // the link's page must have loaded by the next look
  RunRequest req = request("salir");
  req.url = app_.url("/leave");
  auto result = runner_->Run(ctx_, project_, req, afterCaptureStarts());
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->stopped_reason,
            "La página salió de la web (about:blank): el Piloto Automático se detuvo sin enviarla a la IA");
  EXPECT_EQ(result->steps_executed, 2);
  // The agent saw the web page twice, and never the page the click ended on.
  const auto reqs = agent.requests();
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) {
    EXPECT_EQ(r["url"], app_.url("/leave"));
    EXPECT_FALSE(r.value("screenshot_base64", "").empty());
  }
  // The run still keeps its recording and script.
  EXPECT_TRUE(base::IsRegularFile(base::JoinPath(project_, "raw_capture.mp4")));
  auto script = base::ReadJsonFile(base::JoinPath(project_, "script.json"));
  ASSERT_TRUE(script.ok()) << script.error().text();
  EXPECT_EQ((*script)["segments"].size(), 2u);
}

// A loopback port that was free a moment ago: connecting to it is refused.
int refusedPort() {
  // The address is zero-initialised, so bind gets port 0 and the kernel picks a free port. No
  // listen call follows.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  // getsockname fills in the port that was picked, in network byte order. If either call fails the
  // result stays 0, which the caller asserts against.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

TEST_F(AutopilotRun, APageThatCannotBeOpenedEndsTheRunBeforeRecordingAndClosesTheBrowser) {
  const int port = refusedPort();
  ASSERT_GT(port, 0);
  RunRequest req = request("abrir");
  req.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  std::vector<std::string> titles;
  auto r = runner_->Run(ctx_, project_, req,
                        [&](const std::string& title, const std::string&, int) { titles.push_back(title); });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "no se pudo abrir la página de la plataforma: nadie responde en esa dirección: comprueba que la "
            "plataforma esté en marcha y que la dirección sea correcta");
  // The message for the user stays in text(), while detail() holds the address and the browser's
  // network error.
  EXPECT_EQ(r.error().detail(), req.url + ": net::ERR_CONNECTION_REFUSED");
  EXPECT_EQ(titles, std::vector<std::string>{"Abriendo navegador controlado..."});
  EXPECT_FALSE(recorder_->IsRecording());
  EXPECT_EQ(base::ListDir(project_), std::vector<std::string>{}) << "nothing is recorded or written";
  // The browser is gone: its profile is free for the next run.
  EXPECT_FALSE(LiveProfileOwner(base::JoinPath(work_.path(), "browser-profile")).has_value());
}

// Uses default-built objects, with no screen, login or browser, which works only because the check
// comes before any of them is needed.
TEST(AutopilotRunRequest, BlankAddressOrGoalIsRefusedBeforeAnythingStarts) {
  api::Client client;
  recorder::Service recorder;
  Runner runner(client, recorder);
  // Either field is enough for a refusal, and a goal of two spaces counts as blank.
  for (auto [url, goal] : {std::pair{"", "objetivo"}, std::pair{"https://a.example", "  "}}) {
    // As the page sends it.
    const RunRequest req = korvel::testing::Decoded<RunRequest>({{"url", url}, {"goal", goal}});
    auto r = runner.Run(base::Context::Background(), "unused", req);
    EXPECT_EQ(r.error().text(), "indica la URL de la plataforma y el objetivo del tutorial");
  }
}

}  // namespace
}  // namespace korvel::autopilot
