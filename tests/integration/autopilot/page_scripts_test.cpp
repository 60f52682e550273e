// The page scripts in a real headless Chromium, on pages served from loopback.
#include "autopilot/page_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include "autopilot_fixture.h"
#include "base/text.h"

namespace korvel::autopilot {
namespace {

using namespace std::chrono_literals;
using testing::Eval;

// Polls until `done` holds: a busy renderer runs transitions and timers late.
// The checks after it say what is wrong when it never does.
void settle(const std::function<bool()>& done) {
  for (int i = 0; i < 150 && !done(); ++i) std::this_thread::sleep_for(100ms);
}

class PageScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = testing::LaunchHeadless(profile_.path());
    ASSERT_NE(browser_, nullptr);
  }
  cdp::Page open(const std::string& html) {
    server_.Html("/p" + std::to_string(++pages_), html);
    auto page = browser_->NewPage(ctx_, server_.url("/p" + std::to_string(pages_)));
    EXPECT_TRUE(page.ok()) << page.error().text();
    if (page.ok()) (void)page->WaitLoad(ctx_);
    return page.ok() ? page.value() : cdp::Page();
  }
  std::map<std::string, api::AgentElement> listedByText(const cdp::Page& page) {
    auto listed = extractVisibleElements(ctx_, page);
    EXPECT_TRUE(listed.ok()) << listed.error().text();
    std::map<std::string, api::AgentElement> out;
    for (const auto& e : listed.value()) out[e.text.empty() ? "#" + std::to_string(e.id) : e.text] = e;
    return out;
  }

  base::Context ctx_ = base::Context::Background();
  korvel::testing::TempDir profile_;
  testing::PageServer server_;
  std::unique_ptr<cdp::Browser> browser_;
  int pages_ = 0;
};

constexpr const char* kSizes = R"(<!doctype html><html><body style="margin:0">
<style>.s{display:inline-block;width:20px;height:20px;overflow:hidden;padding:0;border:0;margin:2px}</style>
<a class="s" href="#">Ir</a>
<a class="s" href="#" id="bare"></a>
<a class="s" href="#" aria-label="Etiqueta"></a>
<a class="s" href="#" placeholder="Marcador"></a>
<a class="s" href="#" title="Titulo"></a>
<input class="s" id="field">
<button style="width:11px;height:40px;padding:0">Estrecho</button>
<button style="width:40px;height:11px;padding:0;font-size:6px">Bajo</button>
<button style="width:60px;height:30px;visibility:hidden">Oculto</button>
<button style="width:60px;height:30px;opacity:0">Transparente</button>
<button style="width:60px;height:30px;display:none">Ninguno</button>
<button style="position:absolute;top:1500px;width:60px;height:30px">Abajo</button>
<button style="width:300px;height:30px">  Muchos
   espacios   aquí </button>
<button style="width:600px;height:30px">%s</button>
</body></html>)";

TEST_F(PageScripts, ListsControlsBySizeTextAndVisibility) {
  const std::string longText(100, 'L');
  std::string html = kSizes;
  html.replace(html.find("%s"), 2, "ñ" + longText);
  auto page = open(html);
  auto listed = listedByText(page);

  for (const char* in : {"Ir", "Etiqueta", "Marcador", "Titulo", "Muchos espacios aquí"}) {
    EXPECT_TRUE(listed.count(in)) << in;
  }
  EXPECT_TRUE(listed.count("ñ" + std::string(69, 'L'))) << "cut to 70 characters";
  for (const char* out : {"Estrecho", "Bajo", "Oculto", "Transparente", "Ninguno", "Abajo"}) {
    EXPECT_FALSE(listed.count(out)) << out;
  }
  // The bare input is listed without any text; the bare link is not.
  int inputs = 0, links = 0;
  for (const auto& [text, e] : listed) {
    if (e.tag == "input") {
      ++inputs;
      EXPECT_EQ(e.text, "");
    }
    if (e.tag == "a") ++links;
  }
  EXPECT_EQ(inputs, 1);
  EXPECT_EQ(links, 4);
  EXPECT_EQ(Eval(page, "() => document.getElementById('bare').hasAttribute('data-korvel-id')"), false);

  // Ids run from 1, each element carries its mark, and the box is in screen fractions.
  auto all = extractVisibleElements(ctx_, page).value();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].id, static_cast<int>(i) + 1);
    EXPECT_EQ(Eval(page, "() => !!document.querySelector('" + ElementSelector(all[i].id) + "')"), true);
  }
  const auto& ir = listed.at("Ir");
  EXPECT_EQ(ir.tag, "a");
  const double sw = Eval(page, "() => screen.width || innerWidth").get<double>();
  EXPECT_NEAR(ir.w, 20.0 / sw, 1e-9);
  EXPECT_GE(ir.x, 0);
  EXPECT_LE(ir.x, 0.98);
}

TEST_F(PageScripts, WrapperOfAWholeFormIsSkippedAWideBandIsNot) {
  auto page = open(R"(<!doctype html><body style="margin:0">
<div role="button" style="width:80vw;height:60vh">Formulario entero</div>
<div role="button" style="width:80vw;height:30vh">Banda ancha</div>
</body>)");
  auto listed = listedByText(page);
  EXPECT_FALSE(listed.count("Formulario entero"));
  ASSERT_TRUE(listed.count("Banda ancha"));
}

TEST_F(PageScripts, AtMostNinetyAndStaleMarksCleared) {
  std::string html = "<!doctype html><body style='margin:0'>";
  for (int i = 0; i < 120; ++i)
    html += "<button style='width:30px;height:14px;font-size:8px;padding:0'>" + std::to_string(i) + "</button>";
  html += "</body>";
  auto page = open(html);
  auto first = extractVisibleElements(ctx_, page);
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ(first->size(), 90u);
  EXPECT_EQ(first->back().id, 90);

  // The first buttons go away from the view: the new listing numbers the
  // others from 1, and an old mark never answers a new id.
  Eval(page,
       "() => { for (const b of [...document.querySelectorAll('button')].slice(0, 60)) b.style.visibility = 'hidden'; "
       "}");
  auto second = extractVisibleElements(ctx_, page);
  ASSERT_TRUE(second.ok());
  ASSERT_FALSE(second->empty());
  EXPECT_EQ(second->front().text, "60");
  EXPECT_EQ(Eval(page, "() => document.querySelectorAll('[data-korvel-id=\"1\"]').length"), 1);
  EXPECT_EQ(Eval(page, "() => document.querySelector('[data-korvel-id=\"1\"]').textContent"), "60");
}

TEST_F(PageScripts, ScrollToElementOnlyWhenOutsideTheComfortMargins) {
  // Placed for the view's real height (1000 px in the usual headless window),
  // after the page is scrolled to 500 px: "near" at 30 px in the view, "tall"
  // from 70 px to 20 px past the view's 45 % line doubled (70 to 870 at 1000 px).
  auto page = open(R"(<!doctype html><body style="margin:0;height:4000px;position:relative">
<button id="near" style="position:absolute;top:530px;left:0;width:100px;height:40px">Cerca</button>
<button id="tall" style="position:absolute;top:570px;left:200px;width:100px">Alto</button>
<script>document.getElementById('tall').style.height = (2 * (0.45 * innerHeight + 20 - 70)) + 'px';</script>
</body>)");
  const double vh = Eval(page, "() => innerHeight").get<double>();
  ASSERT_GE(vh, 900) << "the test needs a tall viewport";
  Eval(page, "() => window.scrollTo(0, 500)");
  auto listed = listedByText(page);
  ASSERT_TRUE(listed.count("Cerca") && listed.count("Alto"));

  // The tall element lies outside the 140 px margins, yet its centre is only
  // 20 px from the 45 % line, so nothing moves.
  EXPECT_FALSE(smoothScrollToElement(ctx_, page, listed.at("Alto").id, 300));
  EXPECT_EQ(Eval(page, "() => scrollY"), 500);
  // The near element's top is at 30 px: its centre is brought to the 45 % line.
  EXPECT_TRUE(smoothScrollToElement(ctx_, page, listed.at("Cerca").id, 300));
  EXPECT_NEAR(Eval(page, "() => scrollY").get<double>(), 500 + 50 - 0.45 * vh, 1);
  EXPECT_FALSE(smoothScrollToElement(ctx_, page, 999, 300));

  const double before = Eval(page, "() => scrollY").get<double>();
  smoothScrollBy(ctx_, page, 340, 200);
  EXPECT_NEAR(Eval(page, "() => scrollY").get<double>(), before + 340, 1);
}

TEST_F(PageScripts, ScrollByMovesTheLargestScrollablePanelWhenThePageCannot) {
  auto page = open(R"(<!doctype html><body style="margin:0;height:100vh;overflow:hidden">
<div id="small" style="height:100px;width:100px;overflow-y:auto"><div style="height:2000px"></div></div>
<div id="big" style="height:500px;width:500px;overflow-y:scroll"><div style="height:2000px"></div></div>
</body>)");
  smoothScrollBy(ctx_, page, 340, 100);
  EXPECT_EQ(Eval(page, "() => document.getElementById('big').scrollTop"), 340);
  EXPECT_EQ(Eval(page, "() => document.getElementById('small').scrollTop"), 0);
}

TEST_F(PageScripts, CursorAppearsWithItsIdAndMovesToTheTargetPoint) {
  auto page = open(R"(<!doctype html><body style="margin:0">
<button style="position:absolute;left:100px;top:300px;width:200px;height:40px">Guardar</button>
<button style="position:absolute;right:0;top:0;width:20px;height:20px;padding:0">X</button>
</body>)");
  auto listed = listedByText(page);
  ASSERT_TRUE(listed.count("Guardar") && listed.count("X"));
  EXPECT_EQ(Eval(page, "() => !!document.getElementById('korvel-ai-cursor')"), false);

  showAICursor(ctx_, page, listed.at("Guardar").id, true);
  const auto centre =
      "() => { const r = document.getElementById('korvel-ai-cursor').getBoundingClientRect();"
      " return [r.left + r.width / 2, r.top + r.height / 2, r.width]; }";
  const auto transform = "() => document.getElementById('korvel-ai-cursor').style.transform";
  // Until the move (0.45 s) and the press (0.82 s) are over.
  settle([&] {
    return Eval(page, transform) == "translate(-50%, -50%) scale(1)" &&
           std::abs(Eval(page, centre)[2].get<double>() - 28) <= 0.5;
  });
  auto at = Eval(page, centre);
  // 85 % along the control (170 px of 200), centred vertically.
  EXPECT_NEAR(at[0].get<double>(), 270, 1.5);
  EXPECT_NEAR(at[1].get<double>(), 320, 1.5);
  EXPECT_NEAR(at[2].get<double>(), 28, 0.5);  // 22 px plus the 3 px border each side
  auto style = Eval(page,
                    "() => { const s = getComputedStyle(document.getElementById('korvel-ai-cursor'));"
                    " return [s.position, s.pointerEvents, s.zIndex, s.borderRadius]; }");
  EXPECT_EQ(style, base::Json::parse(R"(["fixed","none","2147483647","50%"])"));
  EXPECT_EQ(Eval(page, transform), "translate(-50%, -50%) scale(1)");

  // A control at the right edge: the dot stays 16 px inside the view, and
  // the same dot is reused.
  showAICursor(ctx_, page, listed.at("X").id, false);
  const double right = Eval(page, "() => innerWidth").get<double>() - 16;
  settle([&] {
    auto now = Eval(page, centre);
    return std::abs(now[0].get<double>() - right) <= 1.5 && std::abs(now[1].get<double>() - 16) <= 1.5;
  });
  at = Eval(page, centre);
  EXPECT_NEAR(at[0].get<double>(), right, 1.5);
  EXPECT_NEAR(at[1].get<double>(), 16, 1.5);
  EXPECT_EQ(Eval(page, "() => document.querySelectorAll('#korvel-ai-cursor').length"), 1);
}

TEST_F(PageScripts, CursorMoveIsAnimatedFromTheCentre) {
  auto page = open(R"(<!doctype html><body style="margin:0">
<button style="position:absolute;left:20px;top:20px;width:100px;height:40px">Arriba</button></body>)");
  auto listed = listedByText(page);
  ASSERT_TRUE(listed.count("Arriba"));
  // Read the dot's computed position in the same task as the first move: a
  // started transition still reports the centre, an unanimated jump the target.
  auto top =
      page.Evaluate(ctx_,
                    "(id) => { (" + PageScript("ai_cursor.js") +
                        ")(id, false);"
                        " return parseFloat(getComputedStyle(document.getElementById('korvel-ai-cursor')).top); }",
                    {listed.at("Arriba").id});
  ASSERT_TRUE(top.ok()) << top.error().text();
  EXPECT_NEAR(top->get<double>(), Eval(page, "() => innerHeight / 2").get<double>(), 5);
}

std::vector<double> typedGaps(const cdp::Page& page) {
  auto stamps = Eval(page, "() => window.stamps");
  std::vector<double> gaps;
  for (size_t i = 1; i < stamps.size(); ++i) gaps.push_back(stamps[i].get<double>() - stamps[i - 1].get<double>());
  std::sort(gaps.begin(), gaps.end());
  return gaps;
}

TEST_F(PageScripts, TypesAtAHumanPaceSlowerForShortTexts) {
  EXPECT_EQ(TypingPause(45), 45ms);
  EXPECT_EQ(TypingPause(46), 22ms);
  auto page = open(R"(<!doctype html><body><input id="f" style="width:600px">
<script>window.stamps = []; document.getElementById('f').addEventListener('input', () => stamps.push(performance.now()));</script></body>)");
  auto field = page.WithTimeout(5s).Find(ctx_, "#f");
  ASSERT_TRUE(field.ok()) << field.error().text();
  ASSERT_FALSE(field->Click(ctx_));

  const std::string shortText = "Factura ñandú 2024 — cliente ACME, total 99 €";  // 45 characters
  ASSERT_EQ(base::RuneCount(shortText), 45u);
  ASSERT_FALSE(typeHumanPaced(ctx_, page, *field, shortText));
  EXPECT_EQ(Eval(page, "() => document.getElementById('f').value"), shortText);
  auto gaps = typedGaps(page);
  ASSERT_EQ(gaps.size(), 44u);
  EXPECT_GE(gaps[gaps.size() / 2], 38) << "median pause for 45 characters";

  Eval(page, "() => { document.getElementById('f').value = ''; window.stamps = []; }");
  const std::string longText = shortText + "!";
  ASSERT_FALSE(typeHumanPaced(ctx_, page, *field, longText));
  EXPECT_EQ(Eval(page, "() => document.getElementById('f').value"), longText);
  gaps = typedGaps(page);
  ASSERT_EQ(gaps.size(), 45u);
  EXPECT_GE(gaps[gaps.size() / 2], 18) << "median pause for 46 characters";
  // Each gap also holds a round trip to the page, which a busy machine makes
  // long, never short: the shortest gap shows the pace itself.
  EXPECT_LT(gaps.front(), 38) << "shortest pause for 46 characters";

  EXPECT_FALSE(typeHumanPaced(ctx_, page, *field, ""));  // nothing to type
  EXPECT_EQ(Eval(page, "() => document.getElementById('f').value"), longText);

  // Neither the characters nor the whole text can reach the page: the answer says so.
  auto [stopped, stop] = base::Context::WithCancel(ctx_);
  stop();
  base::Error err = typeHumanPaced(stopped, page, *field, "otro texto");
  EXPECT_EQ(err.text().rfind("no se pudo escribir el texto en el campo: ", 0), 0u) << err.text();
  EXPECT_TRUE(err.isCanceled());
  EXPECT_EQ(Eval(page, "() => document.getElementById('f').value"), longText);
}

}  // namespace
}  // namespace korvel::autopilot
