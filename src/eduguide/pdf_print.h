// eduguide/pdf_print.h: the A4 PDF of the HTML guide, printed by a headless
// Chromium-family browser over its DevTools pipe with a throw-away profile.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "cdp/pdf.h"
#include "cdp/switches.h"

namespace korvel::eduguide {

// The browser automation client's search first, then the usual Windows
// installation paths; "no se encontró Chrome ni Edge para renderizar PDF" otherwise.
base::Result<std::string> findHeadlessBrowser();
// The Windows installation paths tried after the client's own search.
const std::vector<std::string>& WindowsBrowserPaths();
// The same search over a given PATH value, install folders and fixed paths.
base::Result<std::string> FindHeadlessBrowserIn(const std::string& pathEnv, const std::vector<std::string>& folders,
                                                const std::vector<std::string>& fixedPaths);

// Prints `htmlPath` to `pdfPath` with the browser `locate` finds. `pdfPath` is
// a new file (the caller's temporary name, renamed into place by the caller).
base::Error renderHTMLFileToPDF(const base::Context& ctx, const std::string& htmlPath, const std::string& pdfPath,
                                const std::string& title,
                                const std::function<base::Result<std::string>()>& locate = findHeadlessBrowser);

// The browser profiles of the prints live in the temporary folder as
// "korvel-pdf-<studio pid>-XXXXXX", so a later studio can tell whose they are.
inline constexpr const char* kPdfProfilePrefix = "korvel-pdf-";
std::string PdfProfilePrefix();  // with this process's id
// Removes the print profiles in `tempDir` that a dead run left: older than
// `before` and not named after a process that is still alive. Answers how
// many were removed.
int RemoveStalePdfProfiles(const std::string& tempDir, std::chrono::system_clock::time_point before);

// The pieces of the print, pure so they can be checked as they are.
std::vector<cdp::Switch> PdfBrowserSwitches();
cdp::PrintOptions PdfPrintOptions(const std::string& title);
std::string PdfHeaderTemplate(const std::string& title);
std::string PdfFooterTemplate();
// "file:///" and the absolute path, "\" as "/", with the characters a URL
// cannot hold as they are ("#", "%", "?", spaces...) percent-encoded.
std::string FileURL(const std::string& absolutePath);

}  // namespace korvel::eduguide
