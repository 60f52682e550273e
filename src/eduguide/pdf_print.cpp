/*
 * Prints an HTML guide to an A4 PDF by driving a headless browser with a profile folder of its
 * own. renderHTMLFileToPDF finds the browser, makes the profile, launches, opens the page as a
 * file URL, waits for it to load and writes the printed bytes; guards set along the way undo the
 * steps in reverse order. The profile's name carries the process id, which RemoveStalePdfProfiles
 * reads back to tell a dead run's folder from one in use.
 */
#include "eduguide/pdf_print.h"

#include <fmt/printf.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>

#include "base/files.h"
#include "base/text.h"
#include "cdp/browser.h"
#include "cdp/find_browser.h"
#include "eduguide/html_render.h"
#include "eduguide/local_builder.h"
#include "eduguide/texts.h"

namespace korvel::eduguide {

using namespace std::chrono_literals;

const std::vector<std::string>& WindowsBrowserPaths() {
  static const std::vector<std::string> paths{
      "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
      "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe",
      "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
      "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
  };
  return paths;
}

namespace {

// A path already found wins; otherwise the first fixed path that is a regular file does, so the
// list's order is the order of preference.
base::Result<std::string> firstBrowser(std::string found, const std::vector<std::string>& fixedPaths) {
  if (!found.empty()) return found;
  for (const auto& p : fixedPaths) {
    if (base::IsRegularFile(p)) return p;
  }
  return base::Error(kNoPdfBrowser);
}

}  // namespace

base::Result<std::string> FindHeadlessBrowserIn(const std::string& pathEnv, const std::vector<std::string>& folders,
                                                const std::vector<std::string>& fixedPaths) {
  return firstBrowser(cdp::FindBrowserIn(pathEnv, folders), fixedPaths);
}

base::Result<std::string> findHeadlessBrowser() { return firstBrowser(cdp::FindBrowser(), WindowsBrowserPaths()); }

std::vector<cdp::Switch> PdfBrowserSwitches() {
  return {{"disable-gpu", ""}, {"no-first-run", ""}, {"no-default-browser-check", ""}};
}

// The title is cut before it is escaped; the other way round, the cut could land inside a
// character entity. sprintf turns the doubled percent sign into the single one of the CSS width.
std::string PdfHeaderTemplate(const std::string& title) {
  return fmt::sprintf(
      "<div style=\"width:100%%;font-family:'Segoe UI',sans-serif;font-size:9px;color:#94a3b8;padding:0 "
      "36px;text-align:right;\">%s</div>",
      EscapeHTML(truncateText(title, 70)));
}

// Not a format string, so its percent sign stands alone. Chromium fills in the spans of class
// pageNumber and totalPages.
std::string PdfFooterTemplate() {
  return "<div style=\"width:100%;font-family:'Segoe UI',sans-serif;font-size:9px;color:#64748b;padding:0 "
         "36px;display:flex;justify-content:space-between;\">\n\t\t<span>KORVEL Studio · Guía Educativa</span>\n\t\t"
         "<span>Página <span class=\"pageNumber\"></span> de <span class=\"totalPages\"></span></span>\n\t</div>";
}

cdp::PrintOptions PdfPrintOptions(const std::string& title) {
  cdp::PrintOptions o;
  o.landscape = false;
  o.displayHeaderFooter = true;
  o.printBackground = true;
  // Inches: 8.27 x 11.69 is 210 x 297 mm. The header and footer are drawn inside the top and
  // bottom margins.
  o.paperWidth = 8.27;
  o.paperHeight = 11.69;
  o.marginTop = 0.45;
  o.marginBottom = 0.55;
  o.marginLeft = 0.48;
  o.marginRight = 0.48;
  o.headerTemplate = PdfHeaderTemplate(title);
  o.footerTemplate = PdfFooterTemplate();
  return o;
}

std::string FileURL(const std::string& absolutePath) {
  std::string path = base::ReplaceAll(absolutePath, "\\", "/");
  size_t start = path.find_first_not_of('/');
  path = start == std::string::npos ? "" : path.substr(start);
  std::string url = "file:///";
  for (unsigned char c : path) {
    // Bytes from 0x80 up, the parts of UTF-8 characters, pass through unencoded.
    if (std::isalnum(c) || c >= 0x80 ||
        std::string_view("-._~/:!$&'()*+,;=@").find(static_cast<char>(c)) != std::string_view::npos) {
      url.push_back(static_cast<char>(c));
    } else {
      url += fmt::sprintf("%%%02X", c);
    }
  }
  return url;
}

std::string PdfProfilePrefix() { return fmt::format("{}{}-", kPdfProfilePrefix, static_cast<long>(::getpid())); }

namespace {

// Signal 0 only tests that the process exists; EPERM means it does, under another user. The test
// for pid > 0 comes first because kill with 0 addresses the caller's own group and would succeed,
// so a name without an owner would count as alive.
bool processAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The studio that made a profile, from its name; 0 for names without one.
long profileOwner(const std::string& name) {
  // The name must already be known to start with the prefix. "korvel-pdf-4321-Ab12Cd" leaves
  // "4321-Ab12Cd", which gives 4321.
  const std::string rest = name.substr(std::string(kPdfProfilePrefix).size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos) return 0;
  long pid = 0;
  for (size_t i = 0; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return 0;
    pid = pid * 10 + (rest[i] - '0');
    // Tested after each digit, so an overlong number ends as no owner and the result fits pid_t.
    if (pid > 1 << 30) return 0;
  }
  return pid;
}

}  // namespace

int RemoveStalePdfProfiles(const std::string& tempDir, std::chrono::system_clock::time_point before) {
  int removed = 0;
  for (const auto& name : base::ListDir(tempDir)) {
    if (!base::StartsWith(name, kPdfProfilePrefix)) continue;
    const std::string path = base::JoinPath(tempDir, name);
    struct stat st {};
    // lstat does not follow links, so a symbolic link with a matching name is skipped, as are
    // files and folders of other users.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    if (modified >= before) continue;
    // Headless Chromium leaves no "SingletonLock" in its profile, so the
    // owner is known only by the name.
    if (processAlive(profileOwner(name))) continue;
    if (base::RemoveAll(path).ok()) ++removed;
  }
  return removed;
}

namespace {

// Removes the temporary profile on every way out of the print.
struct TempFolder {
  std::string path;
  ~TempFolder() {
    if (!path.empty())
      base::IgnoreError(base::RemoveAll(path), "a profile left behind is removed at the next start as a stale one");
  }
};

// Closes pages and the browser even when the caller's context has ended.
base::Context cleanupContext(std::function<void()>& cancel) {
  // The caller must run `cancel` when done; the limit keeps a browser that does not answer from
  // holding up the return.
  auto [ctx, c] = base::Context::WithTimeout(base::Context::Background(), 10s);
  cancel = c;
  return ctx;
}

}  // namespace

base::Error renderHTMLFileToPDF(const base::Context& ctx, const std::string& htmlPath, const std::string& pdfPath,
                                const std::string& title, const std::function<base::Result<std::string>()>& locate) {
  TRY(std::string browserPath, locate());
  TRY(std::string profile, base::MakeTempDir(PdfProfilePrefix()));
  // Declared before the browser so that it is destroyed after it: the profile goes only once the
  // browser has been told to close.
  TempFolder profileGuard{profile};

  cdp::LaunchOptions launch;
  launch.exec_path = browserPath;
  launch.user_data_dir = profile;
  launch.headless = true;
  launch.switches = PdfBrowserSwitches();
  TRY(auto browser, cdp::Browser::Launch(ctx, launch));
  struct BrowserCloser {
    cdp::Browser& b;
    ~BrowserCloser() {
      std::function<void()> cancel;
      base::Context c = cleanupContext(cancel);
      base::IgnoreError(b.Close(c), "the print is done; the browser is killed when it does not close");
      cancel();
    }
  } closer{*browser};

  TRY(cdp::Page page, browser->NewPage(ctx, FileURL(base::AbsPath(htmlPath))));
  struct PageCloser {
    cdp::Page& p;
    ~PageCloser() {
      std::function<void()> cancel;
      base::Context c = cleanupContext(cancel);
      base::IgnoreError(p.Close(c), "the print is done; the tab goes with its browser");
      cancel();
    }
  } pageCloser{page};

  // Printing before the load ends could catch the page without its images or styles.
  RETURN_IF_ERROR(page.WaitLoad(ctx));
  TRY(std::string pdf, page.PrintToPDF(ctx, PdfPrintOptions(title)));
  return base::WriteNewFile(pdfPath, pdf, 0644);
}

}  // namespace korvel::eduguide
