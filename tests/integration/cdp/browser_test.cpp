// The client against Debian's real headless Chromium, with test pages served
// on loopback. One browser serves the whole suite; each test opens its own pages.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "base/files.h"
#include "base/process.h"
#include "cdp/connection.h"
#include "cdp_fixture.h"

namespace korvel::cdp {
namespace {

using namespace std::chrono_literals;
using base::Json;
using testing::PageServer;

// Built on first use and then shared. Nothing here cancels it or gives it a deadline, so a test
// that must bound a wait uses WithTimeout or derives its own cancellable context.
const base::Context& bg() {
  static const base::Context ctx = base::Context::Background();
  return ctx;
}

// Uses the steady clock, so a change of the system time can't distort a measured wait. Fractions
// are cut off: 299.9 ms counts as 299.
long long msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

// Browser, server and profile live in statics because gtest builds a new fixture object for each
// test. Cookies and open targets therefore carry over from one test to the next, which is why
// tests close their pages and compare page lists with a snapshot taken beforehand.
class BrowserPages : public ::testing::Test {
 protected:
  // The profile folder has to exist before the launch that uses its path. release() hands
  // ownership to the raw static pointer, which TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    profile_ = new korvel::testing::TempDir();
    server_ = new PageServer();
    browser_ = testing::LaunchHeadless(profile_->path()).release();
  }
  // The browser goes first, while the server it talks to and the profile folder it uses still
  // exist.
  static void TearDownTestSuite() {
    delete browser_;
    delete server_;
    delete profile_;
  }
  // A fatal failure in SetUp makes gtest skip the test body, so a failed launch is reported by
  // each test instead of dereferencing null.
  void SetUp() override { ASSERT_NE(browser_, nullptr); }

  // Opens a page served at `path` and waits for its load event.
  Page open(const std::string& path, const std::string& html) {
    // The route must be registered before NewPage, which starts the navigation that requests it.
    server_->Html(path, html);
    auto page = browser_->NewPage(bg(), server_->url(path));
    // The ASSERT macros return void and can't be used in a function with a result, so failures
    // here are recorded with EXPECT and the code carries on.
    EXPECT_TRUE(page.ok()) << page.error().text();
    if (page.ok()) {
      // An Error converts to true when something failed, so EXPECT_FALSE on a call means the call
      // is expected to succeed.
      base::Error err = page->WaitLoad(bg());
      EXPECT_FALSE(err) << err.text();
    }
    return page.value();
  }
  // Runs `fn` in the page with `args` and returns its JSON result. A script error marks the test
  // as failed but doesn't stop it.
  static Json eval(const Page& page, const std::string& fn, const std::vector<Json>& args = {}) {
    auto v = page.Evaluate(bg(), fn, args);
    EXPECT_TRUE(v.ok()) << v.error().text();
    return v.value();
  }
  // A set, so that two snapshots compare equal whatever order the browser lists its targets in.
  std::set<std::string> pageIds() {
    std::set<std::string> ids;
    auto pages = browser_->Pages(bg());
    EXPECT_TRUE(pages.ok()) << pages.error().text();
    for (const auto& p : pages.value()) ids.insert(p.TargetID());
    return ids;
  }

  static korvel::testing::TempDir* profile_;
  static PageServer* server_;
  static Browser* browser_;
};
korvel::testing::TempDir* BrowserPages::profile_ = nullptr;
PageServer* BrowserPages::server_ = nullptr;
Browser* BrowserPages::browser_ = nullptr;

TEST_F(BrowserPages, WaitLoadEndsAfterTheLoadEvent) {
  // The image answers late, so the document is parsed well before its load event.
  server_->Get("/slow.png", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(400ms);
    // The bytes don't decode as an image, but the load event only waits for the fetch to finish,
    // whether the image turns out usable or not.
    res.set_content("not really a png", "image/png");
  });
  Page page = open("/load", R"(<html><head><title>Carga</title></head><body>
    <img src="/slow.png"><script>window.addEventListener('load', () => { window.loadFired = true; });</script>
    </body></html>)");
  // Only the load listener sets this flag. Had the wait ended when the document was parsed, the
  // flag would still be undefined and the comparison false.
  EXPECT_EQ(eval(page, "() => window.loadFired === true"), Json(true));
  EXPECT_EQ(eval(page, "() => document.readyState"), Json("complete"));
  auto info = page.Info(bg());
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->title, "Carga");
  EXPECT_EQ(info->url, server_->url("/load"));
  EXPECT_EQ(info->type, "page");
  // A second wait on a loaded page returns at once instead of waiting forever.
  EXPECT_FALSE(page.WithTimeout(5s).WaitLoad(bg()));
  EXPECT_FALSE(page.Activate(bg()));
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, EvaluateAwaitsAndReturnsJson) {
  Page page = open("/eval", "<html><body><p id='p'>hola</p></body></html>");
  // Each row is a function, its arguments and the expected JSON. In the first, a = {x: 2} and b =
  // 3 give sum 5 and list [2, 3]. The others cover a promise that settles after 50 ms, non-ASCII
  // text both ways, undefined arriving as an empty Json, and a plain function, which unlike an
  // arrow function has its own `this`.
  const struct {
    const char* fn;
    std::vector<Json> args;
    Json want;
  } cases[] = {
      {"(a, b) => ({sum: a.x + b, text: document.getElementById('p').textContent, list: [a.x, b]})",
       {Json{{"x", 2}}, 3},
       Json{{"sum", 5}, {"text", "hola"}, {"list", {2, 3}}}},
      {"(ms) => new Promise(r => setTimeout(() => r('late ' + ms), ms))", {50}, "late 50"},
      {"async (s) => s.toUpperCase()", {"ñandú"}, "ÑANDÚ"},
      {"() => undefined", {}, Json()},
      {"function() { return this === window; }", {}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(page, c.fn, c.args), c.want) << c.fn;

  // A synchronous throw and a rejected promise must both come back as a failed result carrying the
  // script's message. Only part of the text is compared.
  auto thrown = page.Evaluate(bg(), "() => { throw new Error('boom'); }");
  ASSERT_FALSE(thrown.ok());
  EXPECT_NE(thrown.error().text().find("Error: boom"), std::string::npos) << thrown.error().text();
  auto rejected = page.Evaluate(bg(), "() => Promise.reject(new Error('nope'))");
  ASSERT_FALSE(rejected.ok());
  EXPECT_NE(rejected.error().text().find("nope"), std::string::npos) << rejected.error().text();
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, LateButtonIsFoundAndClickedOnce) {
  Page page = open("/late", R"(<html><body><script>
    window.clicks = 0;
    setTimeout(() => {
      const b = document.createElement('button');
      b.id = 'late'; b.textContent = 'Tarde';
      b.addEventListener('click', () => { window.clicks++; });
      document.body.appendChild(b);
    }, 300);
    </script></body></html>)");
  // WithTimeout gives a separate view and leaves `page` without a limit. Ten seconds leaves ample
  // room for the 300 ms before the button exists.
  Page view = page.WithTimeout(10s);
  auto button = view.Find(bg(), "#late");
  ASSERT_TRUE(button.ok()) << button.error().text();
  ASSERT_FALSE(button->Click(bg()));
  // The exact count catches a click that was lost as well as one that was sent twice.
  EXPECT_EQ(eval(page, "() => window.clicks"), Json(1));
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, DisabledButtonIsClickedOnceEnabled) {
  // Far down the page, so the click also has to scroll it into view.
  Page page = open("/disabled", R"(<html><body><div style="height: 3000px"></div>
    <button id="b" disabled>Enviar</button><script>
    window.clicks = 0;
    document.getElementById('b').addEventListener('click', () => { window.clicks++; });
    setTimeout(() => { document.getElementById('b').disabled = false; }, 400);
    </script></body></html>)");
  // The button is in the document from the start, so the lookup can succeed while it is still
  // disabled. Waiting for it to be enabled is then up to Click.
  auto button = page.WithTimeout(10s).Find(bg(), "#b");
  ASSERT_TRUE(button.ok()) << button.error().text();
  ASSERT_FALSE(button->Click(bg()));
  // A disabled button fires no click event, so a click sent too early would leave the count at 0.
  EXPECT_EQ(eval(page, "() => window.clicks"), Json(1));
  // The button sits below a 3000px block, so it can only be reached by scrolling well past 1000.
  EXPECT_GT(eval(page, "() => window.scrollY").get<double>(), 1000);

  // The variable holds the element; the double click is the 2 passed to Click below. The page sees
  // one click event per press, so the count goes from 1 to 1 + 2 = 3.
  auto double_click = page.Find(bg(), "#b");
  ASSERT_TRUE(double_click.ok());
  ASSERT_FALSE(double_click->Click(bg(), "left", 2));
  EXPECT_EQ(eval(page, "() => window.clicks"), Json(3));
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, TextIsEnteredSelectedAndReplaced) {
  Page page = open("/input", R"(<html><body>
    <input id="name" value=""><textarea id="notes">texto viejo</textarea><p id="para">Un párrafo</p>
    </body></html>)");
  auto name = page.Find(bg(), "#name");
  ASSERT_TRUE(name.ok()) << name.error().text();
  // The click puts the focus in the field before any text is entered.
  ASSERT_FALSE(name->Click(bg()));
  ASSERT_FALSE(name->EnterText(bg(), "Año 2025 ✓"));
  EXPECT_EQ(eval(page, "() => document.getElementById('name').value"), Json("Año 2025 ✓"));

  auto notes = page.Find(bg(), "#notes");
  ASSERT_TRUE(notes.ok());
  ASSERT_FALSE(notes->Click(bg()));
  ASSERT_FALSE(notes->SelectAll(bg()));
  // InsertText belongs to the page and names no element: the text goes to whatever has the focus.
  // SelectAll has just selected "texto viejo", so the new text replaces it instead of being added
  // to it.
  ASSERT_FALSE(page.InsertText(bg(), "nuevo"));
  EXPECT_EQ(eval(page, "() => document.getElementById('notes').value"), Json("nuevo"));

  auto para = page.Find(bg(), "#para");
  ASSERT_TRUE(para.ok());
  // A paragraph has no value to select, so here the selection must show up as the document's own,
  // which getSelection() reads.
  ASSERT_FALSE(para->SelectAll(bg()));
  EXPECT_EQ(eval(page, "() => window.getSelection().toString()"), Json("Un párrafo"));
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, CookiesAreReadBackWithTheirFields) {
  // A raw handler is needed to send the Set-Cookie header. The page is then opened by hand,
  // because open() would register its own HTML for the path.
  server_->Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "srv=uno; Path=/; SameSite=Strict");
    res.set_content("<html><body>ok</body></html>", "text/html");
  });
  auto page = browser_->NewPage(bg(), server_->url("/set-cookie"));
  ASSERT_TRUE(page.ok()) << page.error().text();
  ASSERT_FALSE(page->WaitLoad(bg()));

  // One hour ahead, in seconds since the Unix epoch. Having an expiry is what makes this a
  // persistent cookie and not a session one.
  double expires = static_cast<double>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
      3600);
  CookieParam sid;
  sid.name = "sid";
  sid.value = "abc123";
  sid.url = server_->url("/");
  sid.path = "/";
  sid.httpOnly = true;
  sid.sameSite = "Lax";
  sid.expires = expires;
  sid.priority = "High";
  ASSERT_FALSE(browser_->SetCookies(bg(), {sid}));

  auto cookies = browser_->Cookies(bg());
  ASSERT_TRUE(cookies.ok()) << cookies.error().text();
  const Cookie* set = nullptr;
  const Cookie* served = nullptr;
  // The browser is shared, so the cookies are picked by name and not by position or count. The
  // pointers refer into `cookies`, which must stay unchanged while they are in use.
  for (const auto& c : *cookies) {
    if (c.name == "sid") set = &c;
    if (c.name == "srv") served = &c;
  }
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->value, "abc123");
  EXPECT_EQ(set->domain, "127.0.0.1");
  EXPECT_EQ(set->path, "/");
  // The expiry makes a round trip through the browser as a floating-point number, so a second of
  // difference is accepted.
  EXPECT_NEAR(set->expires, expires, 1.0);
  // Name plus value: "sid" is 3 bytes and "abc123" is 6.
  EXPECT_EQ(set->size, 9);
  EXPECT_TRUE(set->httpOnly);
  EXPECT_FALSE(set->secure);
  EXPECT_FALSE(set->session);
  EXPECT_EQ(set->sameSite, "Lax");
  EXPECT_EQ(set->priority, "High");
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(served->value, "uno");
  // The header carried no expiry and no priority, so the browser's defaults appear: a session
  // cookie of Medium priority.
  EXPECT_TRUE(served->session);
  EXPECT_EQ(served->sameSite, "Strict");
  EXPECT_EQ(served->priority, "Medium");
  EXPECT_EQ(served->sourceScheme, "NonSecure");
  EXPECT_EQ(served->sourcePort, server_->port());

  // Written back out, a cookie carries every protocol field the browser sent.
  Json written = set->toJson();
  // Only the presence of each key is checked here; the values were compared above.
  for (const char* key : {"name", "value", "domain", "path", "expires", "size", "httpOnly", "secure", "session",
                          "sameSite", "priority", "sourceScheme", "sourcePort"}) {
    EXPECT_TRUE(written.contains(key)) << key;
  }
  EXPECT_FALSE(page->Close(bg()));
}

TEST_F(BrowserPages, LinkOpeningANewTabJoinsThePageList) {
  server_->Html("/second", "<html><head><title>Segunda</title></head><body>2</body></html>");
  Page page = open("/first", R"(<html><body><a id="open" href="/second" target="_blank">abrir</a></body></html>)");
  // Taken once the first page is open, so it already counts that page and the new tab should add
  // exactly one.
  auto before = pageIds();
  auto link = page.Find(bg(), "#open");
  ASSERT_TRUE(link.ok());
  ASSERT_FALSE(link->Click(bg()));

  // The new tab joins the list (the browser's order is not the opening order).
  std::optional<Page> tab;
  size_t listed = 0;
  auto t0 = std::chrono::steady_clock::now();
  // Click doesn't wait for the tab it opens, so the list is polled for up to ten seconds.
  while (!tab && msSince(t0) < 10000) {
    auto pages = browser_->Pages(bg());
    ASSERT_TRUE(pages.ok()) << pages.error().text();
    listed = pages->size();
    for (const auto& p : *pages) {
      auto info = p.Info(bg());
      // A new tab may be listed before it has reached its URL, and Info may fail for a target in
      // transition. Neither counts as a match, and the next round looks again.
      if (info.ok() && info->url == server_->url("/second")) tab = p;
    }
    if (!tab) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(tab.has_value());
  EXPECT_EQ(before.count(tab->TargetID()), 0u);
  // `listed` is the size of the list in which the tab was found, so any other extra target would
  // show up here.
  EXPECT_EQ(listed, before.size() + 1);
  EXPECT_FALSE(tab->Activate(bg()));
  // The tab can be matched by URL before its document has loaded, so the wait has to come before
  // the title is read.
  EXPECT_FALSE(tab->WaitLoad(bg()));
  EXPECT_EQ(eval(*tab, "() => document.title"), Json("Segunda"));
  EXPECT_FALSE(tab->Close(bg()));
  EXPECT_FALSE(page.Close(bg()));
}

// Width and height from the frame header of a JPEG (0, 0 when there is none).
std::pair<int, int> jpegSize(const std::string& jpg) {
  // Plain char may be signed, in which case the byte 0xFF would read as -1 and never equal 0xFF.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(jpg[i]); };
  if (jpg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return {0, 0};
  size_t i = 2;
  // The furthest byte read below is i + 8, so this bound keeps a truncated file from being read
  // past its end.
  while (i + 9 < jpg.size()) {
    if (byte(i) != 0xFF) return {0, 0};
    unsigned marker = byte(i + 1);
    // Big-endian, and it counts its own two bytes but not the marker's. For 00 10 the length is
    // 16, so the step of 2 + len moves i from 2 to 20, the next marker.
    size_t len = (byte(i + 2) << 8) | byte(i + 3);
    // Frame headers use C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding), which fall in the same range but hold no dimensions.
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // The file stores height before width, and the pair is returned the other way round. Bytes 02
    // 58 03 20 from i + 5 mean height 600 and width 800, returned as {800, 600}.
    if (sof) return {(byte(i + 7) << 8) | byte(i + 8), (byte(i + 5) << 8) | byte(i + 6)};
    i += 2 + len;
  }
  return {0, 0};
}

TEST_F(BrowserPages, ScreenshotIsAJpegOfTheVisibleArea) {
  Page page = open("/shot", "<html><body style='background:#2563eb;height:5000px'>x</body></html>");
  // The page measures in CSS pixels and the image in device pixels, hence the ratio. The body is
  // 5000px tall, so a capture of the whole document would not match this height.
  Json size =
      eval(page, "() => [Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)]");
  auto high = page.ScreenshotJPEG(bg(), 90);
  auto low = page.ScreenshotJPEG(bg(), 10);
  ASSERT_TRUE(high.ok()) << high.error().text();
  ASSERT_TRUE(low.ok()) << low.error().text();
  auto [w, h] = jpegSize(*high);
  EXPECT_EQ(w, size[0].get<int>());
  EXPECT_EQ(h, size[1].get<int>());
  EXPECT_GT(w, 0);
  EXPECT_EQ(static_cast<unsigned char>(high->back()), 0xD9);  // end-of-image marker
  EXPECT_EQ(jpegSize(*low), jpegSize(*high));
  // The same picture at quality 10 must take fewer bytes than at 90, which shows that the quality
  // argument reaches the encoder.
  EXPECT_LT(low->size(), high->size());
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, TwoPageHtmlPrintsToAnA4Pdf) {
  korvel::testing::TempDir dir;
  std::string html = dir.file("guia.html");
  korvel::testing::WriteFile(html, R"(<!DOCTYPE html><html><head><meta charset="UTF-8" /><title>Guía</title></head>
    <body><section style="break-after: page">Primera página</section><section>Segunda página</section></body></html>)");
  auto page = browser_->NewPage(bg(), "file://" + html);
  ASSERT_TRUE(page.ok()) << page.error().text();
  ASSERT_FALSE(page->WaitLoad(bg()));

  PrintOptions opts;
  opts.displayHeaderFooter = true;
  opts.printBackground = true;
  // Paper sizes are in inches: 210 mm / 25.4 is about 8.27 and 297 mm / 25.4 about 11.69, which is
  // A4.
  opts.paperWidth = 8.27;
  opts.paperHeight = 11.69;
  opts.marginTop = 0.45;
  opts.marginBottom = 0.55;
  opts.marginLeft = 0.48;
  opts.marginRight = 0.48;
  opts.headerTemplate = "<div style=\"font-size:9px;text-align:right;width:100%\">Guía &lt;b&gt;</div>";
  // The browser fills in the spans with these class names as it prints each page.
  opts.footerTemplate =
      "<div style=\"font-size:9px;width:100%\">Página <span class=\"pageNumber\"></span> de "
      "<span class=\"totalPages\"></span></div>";
  auto pdf = page->PrintToPDF(bg(), opts);
  ASSERT_TRUE(pdf.ok()) << pdf.error().text();
  ASSERT_EQ(pdf->rfind("%PDF-", 0), 0u);
  std::string out = dir.file("guia.pdf");
  korvel::testing::WriteFile(out, *pdf);
  // pdfinfo is a separate program that must be installed. It judges the file independently of the
  // browser and labels the paper size itself.
  auto info = base::RunCombined(bg(), "pdfinfo", {out});
  ASSERT_TRUE(info.ok()) << info.error().text() << *info;
  EXPECT_NE(info->find("(A4)"), std::string::npos) << *info;
  EXPECT_NE(info->find("Pages:           2\n"), std::string::npos) << *info;
  EXPECT_FALSE(page->Close(bg()));
}

TEST_F(BrowserPages, EndedContextsStopWaitsAtOnce) {
  Page page = open("/waits", "<html><body>nada</body></html>");
  {
    auto [ctx, cancel] = base::Context::WithCancel(bg());
    std::chrono::steady_clock::time_point cancelled_at;
    // A structured binding can't be captured by reference in C++17, so `cancel` is copied into the
    // lambda under its own name.
    std::thread canceller([&, cancel = cancel] {
      std::this_thread::sleep_for(300ms);
      // Stamped before the cancel, so the measured wait includes all the time the lookup takes to
      // react.
      cancelled_at = std::chrono::steady_clock::now();
      cancel();
    });
    auto found = page.Find(ctx, "#never");
    auto waited = msSince(cancelled_at);
    // Joined before the first fatal assertion: that would return from the test, and destroying a
    // thread that is still joinable terminates the program.
    canceller.join();
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().isCanceled()) << found.error().text();
    EXPECT_EQ(found.error().text(), "no se encontró el elemento #never: cancelado");
    EXPECT_LT(waited, 5000);  // without the cancel the lookup never ends
  }
  {
    // A command the browser never answers (a promise that never settles) ends too.
    auto [ctx, cancel] = base::Context::WithCancel(bg());
    std::thread canceller([cancel = cancel] {
      std::this_thread::sleep_for(300ms);
      cancel();
    });
    auto t0 = std::chrono::steady_clock::now();
    auto value = page.Evaluate(ctx, "() => new Promise(() => {})");
    canceller.join();
    ASSERT_FALSE(value.ok());
    EXPECT_TRUE(value.error().isCanceled()) << value.error().text();
    EXPECT_LT(msSince(t0), 10000);
  }
  {
    // A view's time limit bounds the lookup.
    auto t0 = std::chrono::steady_clock::now();
    auto found = page.WithTimeout(300ms).Find(bg(), ".missing");
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().isDeadline()) << found.error().text();
    EXPECT_EQ(found.error().text(), "no se encontró el elemento .missing: se agotó el tiempo límite");
    // Guards against a wait that gives up early; 290 instead of 300 leaves a little slack for
    // timing.
    EXPECT_GE(msSince(t0), 290);
  }
  // The page still answers afterwards: a given-up wait leaves the connection sound.
  EXPECT_EQ(eval(page, "() => 1 + 1"), Json(2));
  EXPECT_FALSE(page.Close(bg()));
}

TEST_F(BrowserPages, FailedNavigationClosesItsTarget) {
  // A port that was free a moment ago refuses the connection.
  int closed_port = 0;
  {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind lets the kernel choose a free one. getsockname then
    // reveals which, and closing the socket leaves nothing listening there.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    closed_port = ntohs(addr.sin_port);
    ::close(fd);
  }
  auto before = pageIds();
  auto page = browser_->NewPage(bg(), "http://127.0.0.1:" + std::to_string(closed_port) + "/");
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().text(), "net::ERR_CONNECTION_REFUSED");
  // NewPage has to create a target before it can navigate, so equal sets show that the failed one
  // was closed again.
  EXPECT_EQ(pageIds(), before);

  // PageFor accepts an unknown id without complaint; the failure appears with the first command.
  // Its error starts with the protocol method's name, and the rest of the text is left unchecked.
  auto refused = browser_->PageFor("no-such-target").Info(bg());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text().rfind("Target.getTargetInfo: ", 0), 0u) << refused.error().text();
}

TEST_F(BrowserPages, NoProcessOfTheBrowserListensOnTcp) {
  Page page = open("/sockets", "<html><body>s</body></html>");
  auto procs = testing::ProcessesOf(browser_->pid());
  EXPECT_GE(procs.size(), 2u);  // the browser and at least its renderer
  // Sockets are matched by inode, process by process. The page server listens on loopback too, so
  // merely finding a listener on the machine would prove nothing about the browser.
  auto listening = testing::ListeningTcpInodes();
  for (int pid : procs) {
    for (unsigned long inode : testing::SocketInodesOf(pid)) {
      EXPECT_EQ(listening.count(inode), 0u) << "process " << pid << " listens on a TCP socket";
    }
  }
  EXPECT_FALSE(page.Close(bg()));
}

// A process that is gone has no stat file, which reads as empty and gives false. A zombie (state
// Z) has already ended and only awaits its parent, so it doesn't count as alive either.
bool alive(int pid) {
  std::string stat = korvel::testing::ReadFileOrEmpty("/proc/" + std::to_string(pid) + "/stat");
  // The state letter follows the command name, which is in parentheses and may itself contain
  // some. In "42 (a) b) S 1" only the last ')' leads to the S, two characters on.
  auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST(BrowserLifecycle, CloseEndsTheBrowserAndEveryChild) {
  korvel::testing::TempDir profile;
  auto browser = testing::LaunchHeadless(profile.path());
  ASSERT_TRUE(browser);
  auto page = browser->NewPage(bg(), "about:blank");
  ASSERT_TRUE(page.ok()) << page.error().text();
  // Collected before Close, since the children can no longer be traced from the browser's pid once
  // it has ended.
  auto procs = testing::ProcessesOf(browser->pid());
  ASSERT_GE(procs.size(), 2u);

  ASSERT_FALSE(browser->Close(bg()));
  EXPECT_TRUE(browser->Exited());
  for (int pid : procs) {
    EXPECT_FALSE(alive(pid)) << "process " << pid << " outlived the browser: "
                             << korvel::testing::ReadFileOrEmpty("/proc/" + std::to_string(pid) + "/stat");
  }
  // The page handle outlives the browser, and using it must give a plain error, not a hang or a
  // crash.
  auto late = page->Evaluate(bg(), "() => 1");
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().text(), kBrowserClosed);
}

TEST(BrowserLifecycle, ACrashEndsPendingWaits) {
  korvel::testing::TempDir profile;
  auto browser = testing::LaunchHeadless(profile.path());
  ASSERT_TRUE(browser);
  auto page = browser->NewPage(bg(), "about:blank");
  ASSERT_TRUE(page.ok()) << page.error().text();
  // SIGKILL can't be handled, so the browser gets no chance to say goodbye over the protocol.
  std::thread crash([pid = browser->pid()] {
    std::this_thread::sleep_for(300ms);
    ::kill(pid, SIGKILL);
  });
  // No time limit is set, so only the loss of the browser can end this lookup.
  auto found = page->Find(bg(), "#never");
  crash.join();
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().text(), kBrowserClosed);
  // The pipe closes a moment before the process is reported as ended.
  auto t0 = std::chrono::steady_clock::now();
  while (!browser->Exited() && msSince(t0) < 20000) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(browser->Exited());
  EXPECT_EQ(browser->Pages(bg()).error().text(), kBrowserClosed);
}

// A launcher script like Debian's, whose sourced settings fail in the shell
// before the browser itself gives up: the error quotes the browser, not the shell.
TEST(BrowserLifecycle, AFailedStartQuotesTheBrowserAndNotItsLauncherShell) {
  korvel::testing::TempDir profile;
  const std::string settings = profile.file("dev-shm");
  // The unquoted empty variable vanishes, leaving `[ -lt 4080218931 ]`. The shell complains on its
  // own behalf, skips the echo and goes on to the launcher's next line.
  korvel::testing::WriteFile(settings, "shm_avail=\n[ $shm_avail -lt 4080218931 ] && echo small\n");
  const std::string launcher = profile.file("chromium");
  korvel::testing::WriteFile(launcher, "#!/bin/sh\n. " + settings +
                                           "\necho '[12:12:0104/133600.1:ERROR:ozone_platform_x11.cc(240)] Missing X "
                                           "server or $DISPLAY' >&2\nexit 1\n");
  // WriteFile's result is made executable here so that it can be launched as a program.
  ASSERT_EQ(::chmod(launcher.c_str(), 0755), 0);
  LaunchOptions opts = testing::HeadlessOptions(profile.path());
  opts.exec_path = launcher;
  auto launched = Browser::Launch(bg(), opts);
  ASSERT_FALSE(launched.ok());
  EXPECT_EQ(launched.error().text(),
            "el navegador se cerró al iniciar ([12:12:0104/133600.1:ERROR:ozone_platform_x11.cc(240)] Missing X server "
            "or $DISPLAY)");
}

TEST(BrowserStartOutput, KeepsTheBrowsersLinesAndDropsTheShellsOwn) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/etc/chromium.d/dev-shm: 4: [: Illegal number: \n[1:1:ERROR:x.cc(1)] Missing X server\n",
       "[1:1:ERROR:x.cc(1)] Missing X server"},
      {"/usr/bin/chromium: line 12: findmnt: command not found\r\nboom\n", "boom"},
      {"/usr/lib/chromium/chromium: error while loading shared libraries: libnss3.so: cannot open shared object file",
       "/usr/lib/chromium/chromium: error while loading shared libraries: libnss3.so: cannot open shared object file"},
      {"Fontconfig error: 2: no fonts\n", "Fontconfig error: 2: no fonts"},
      {"sh: 1: xmessage: not found\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BrowserStartOutput(c.in), c.out) << c.in;
}

TEST(BrowserLifecycle, AProgramThatIsNoBrowserFailsToLaunch) {
  korvel::testing::TempDir profile;
  LaunchOptions opts = testing::HeadlessOptions(profile.path());
  // Exits at once and prints nothing, so the error has no quoted output in parentheses.
  opts.exec_path = "/bin/true";
  auto launched = Browser::Launch(bg(), opts);
  ASSERT_FALSE(launched.ok());
  EXPECT_EQ(launched.error().text(), "el navegador se cerró al iniciar");

  opts.exec_path = profile.file("missing-browser");
  launched = Browser::Launch(bg(), opts);
  ASSERT_FALSE(launched.ok());
  EXPECT_NE(launched.error().text().find("missing-browser"), std::string::npos) << launched.error().text();
  EXPECT_TRUE(launched.error().isNotFound()) << launched.error().text();

  // The working program is restored, so the empty profile folder is the only thing left to fail.
  opts.exec_path = testing::HeadlessOptions(profile.path()).exec_path;
  opts.user_data_dir.clear();
  launched = Browser::Launch(bg(), opts);
  ASSERT_FALSE(launched.ok());
  EXPECT_EQ(launched.error().text(), "falta la carpeta de perfil del navegador");
}

}  // namespace
}  // namespace korvel::cdp
