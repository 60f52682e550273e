// The interactive quiz page in headless Chromium: answering, the incomplete
// warning, grading with the 70% pass mark, and retrying.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "cdp/browser.h"
#include "cdp/find_browser.h"
#include "eduguide/html_render.h"
#include "eduguide/pdf_print.h"
#include "support/headless_browser.h"
#include "support/test_support.h"

namespace korvel::eduguide {
namespace {

using base::Json;

base::Context bg() { return base::Context::Background(); }

// Question q has its right option at index q % 4, so a test can work out right and wrong picks
// without reading the page. Question 5, for example, has index 1.
EduGuide tenQuestions() {
  EduGuide g;
  g.title = "Repaso";
  for (int q = 0; q < 10; ++q) {
    QuizQuestion question;
    question.id = q + 1;
    question.type = "multiple_choice";
    // If this text reached the page as raw markup, its tags would be parsed instead of shown, and
    // the closing script tag would end an enclosing script block early.
    question.question =
        q == 2 ? "¿Qué pasa con <!--<script> y </script><b>esto</b>?" : "Pregunta " + std::to_string(q + 1);
    question.options = {"Uno", "Dos", "Tres", "Cuatro"};
    question.correct_index = q % 4;
    // Only the first question lacks an explanation, so feedback can be checked both with and
    // without one.
    question.explanation = q == 0 ? "" : "Porque sí";
    g.quiz.push_back(question);
  }
  return g;
}

// Each test gets its own freshly rendered page and browser. The helpers act on the live DOM by
// element id or selector, so they depend on the ids and classes in the rendered HTML.
class QuizPage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string html = dir.file("quiz_interactivo.html");
    korvel::testing::WriteFile(html, renderInteractiveQuizHTML("", tenQuestions()));
    cdp::LaunchOptions opts = korvel::testing::HeadlessBrowserOptions(profile.path());
    // A fatal assertion leaves SetUp at once and GoogleTest then skips the test body, so no test
    // runs on a page that never opened.
    ASSERT_FALSE(opts.exec_path.empty()) << "no Chromium-family browser installed";
    auto launched = cdp::Browser::Launch(bg(), opts);
    ASSERT_TRUE(launched.ok()) << launched.error().text();
    browser = std::move(launched.value());
    auto opened = browser->NewPage(bg(), FileURL(base::AbsPath(html)));
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    page = opened->WithTimeout(std::chrono::seconds(30));
    ASSERT_FALSE(page.WaitLoad(bg()));
    // Alerts would block the page; keep their texts instead.
    eval("() => { window.__alerts = []; window.alert = (m) => window.__alerts.push(String(m)); }");
  }
  // TearDown runs even after SetUp fails, when browser may still be null.
  void TearDown() override {
    if (browser) (void)browser->Close(bg());
  }

  // A failed script is recorded without stopping the test, and a null Json comes back in place of
  // its value.
  Json eval(const std::string& fn, const std::vector<Json>& args = {}) {
    auto r = page.Evaluate(bg(), fn, args);
    EXPECT_TRUE(r.ok()) << fn << ": " << r.error().text();
    return r.ok() ? *r : Json();
  }
  std::string text(const std::string& id) {
    return eval("(id) => document.getElementById(id).textContent", {id}).get<std::string>();
  }
  bool hidden(const std::string& id) { return eval("(id) => document.getElementById(id).hidden", {id}).get<bool>(); }
  // Clicks option picks[q] of each question q (-1 leaves it unanswered).
  void answer(const std::vector<int>& picks) {
    // One script does all the clicks in question order. Cards past the end of picks are left as
    // they are, so a short list touches only the first cards.
    eval(
        "(picks) => picks.forEach((o, q) => { if (o >= 0) "
        "document.querySelector('#qcard-' + q + ' .opt-btn[data-o=\"' + o + '\"]').click(); })",
        {Json(picks)});
  }
  void click(const std::string& id) { eval("(id) => document.getElementById(id).click()", {id}); }
  int count(const std::string& selector) {
    return eval("(s) => document.querySelectorAll(s).length", {selector}).get<int>();
  }
  // Right answers for the first `right` questions, wrong ones after.
  static std::vector<int> picksWithRight(int right) {
    std::vector<int> picks;
    // The wrong pick is the option after the right one, wrapping at four: question 7 has index 3,
    // so it gets (3 + 1) % 4 = 0.
    for (int q = 0; q < 10; ++q) picks.push_back(q < right ? q % 4 : (q % 4 + 1) % 4);
    return picks;
  }

  // Members are destroyed in reverse order, so the page and browser go before the folders they
  // use.
  korvel::testing::TempDir dir;
  korvel::testing::TempDir profile;
  std::unique_ptr<cdp::Browser> browser;
  cdp::Page page;
};

TEST_F(QuizPage, RendersEveryQuestionWithItsTextAsWritten) {
  EXPECT_EQ(count(".qcard"), 10);
  EXPECT_EQ(count("#qcard-0 .opt-btn"), 4);
  EXPECT_EQ(eval("() => document.querySelector('#qcard-2 .q-title').textContent").get<std::string>(),
            "3. ¿Qué pasa con <!--<script> y </script><b>esto</b>?");
  EXPECT_EQ(eval("() => document.querySelector('#qcard-0 .opt-badge').textContent").get<std::string>(), "A");
  EXPECT_EQ(text("progressText"), "Respondidas: 0 / 10");
  EXPECT_TRUE(hidden("resultCard"));
  EXPECT_TRUE(hidden("retryBtn"));
  EXPECT_TRUE(hidden("printBtn"));
}

TEST_F(QuizPage, GradingWarnsWhenIncompleteThenScoresAndRetryClears) {
  std::vector<int> picks = picksWithRight(7);
  std::vector<int> allButLast = picks;
  allButLast.back() = -1;
  answer(allButLast);
  answer({0, 1});  // changing an answer keeps one selection per card
  EXPECT_EQ(count("#qcard-0 .opt-btn.selected"), 1);
  // The last pick was -1, so nine cards count, and clicking two answered cards again adds nothing.
  EXPECT_EQ(text("progressText"), "Respondidas: 9 / 10");
  EXPECT_EQ(eval("() => document.getElementById('progressFill').style.width").get<std::string>(), "90%");
  click("submitBtn");
  EXPECT_EQ(eval("() => window.__alerts"), Json::array({"Responde todas las preguntas antes de calificar."}));
  EXPECT_TRUE(hidden("resultCard"));
  EXPECT_FALSE(hidden("submitBtn"));

  answer(picks);  // back to 7 right, all answered
  eval("() => { document.getElementById('studentName').value = '  Ana  '; }");
  click("submitBtn");
  // The list is never emptied, so a size of one means this second submit raised no alert.
  EXPECT_EQ(eval("() => window.__alerts").size(), 1u);
  EXPECT_FALSE(hidden("resultCard"));
  // Seven of ten lands exactly on the pass mark, which shows that the limit itself passes.
  EXPECT_EQ(text("resultScore"), "70%");
  EXPECT_EQ(text("resultBadge"), "¡Aprobado!");
  EXPECT_EQ(text("resultMeta"), "Ana · 7 / 10");
  EXPECT_TRUE(hidden("submitBtn"));
  EXPECT_FALSE(hidden("retryBtn"));
  EXPECT_FALSE(hidden("printBtn"));
  EXPECT_EQ(count(".qcard.right"), 7);
  EXPECT_EQ(count(".qcard.wrong"), 3);
  // Every card marks its right option, including the three answered wrongly.
  EXPECT_EQ(count(".opt-btn.correct"), 10);
  EXPECT_EQ(count(".opt-btn.incorrect"), 3);
  EXPECT_EQ(text("qfb-0"), "✓ Correcta");
  // Question 9 has its right option at index 1 but was answered with 2.
  EXPECT_EQ(text("qfb-9"), "✕ Incorrecta — Porque sí");
  answer({2});  // locked after grading
  EXPECT_EQ(count("#qcard-0 .opt-btn.selected"), 1);
  EXPECT_EQ(eval("() => document.querySelector('#qcard-0 .opt-btn.selected').dataset.o").get<std::string>(), "0");

  click("retryBtn");
  EXPECT_TRUE(hidden("resultCard"));
  EXPECT_FALSE(hidden("submitBtn"));
  EXPECT_TRUE(hidden("retryBtn"));
  EXPECT_TRUE(hidden("printBtn"));
  EXPECT_EQ(count(".opt-btn.selected"), 0);
  EXPECT_EQ(count(".qcard.right"), 0);
  EXPECT_EQ(text("progressText"), "Respondidas: 0 / 10");

  // Six right is the closest failing score ten questions allow.
  answer(picksWithRight(6));
  click("submitBtn");
  EXPECT_EQ(text("resultScore"), "60%");
  EXPECT_EQ(text("resultBadge"), "Requiere repaso");
  // The name was not typed again, so retrying clears the answers but keeps it.
  EXPECT_EQ(text("resultMeta"), "Ana · 6 / 10");
}

}  // namespace
}  // namespace korvel::eduguide
