#include "autopilot/cookies.h"

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "config/folders.h"
#include "platform/data_protection.h"

namespace korvel::autopilot {

namespace {

// The key lives in the settings folder, which is where the cookie file is.
platform::DataProtector protectorFor(const std::string& path) { return platform::DataProtector(base::DirName(path)); }

}  // namespace

std::string cookiesFilePath() { return base::JoinPath(base::DirName(config::BrowserProfileDir()), kCookiesFileName); }

base::Result<std::vector<cdp::Cookie>> ReadCookieFile(const std::string& path) {
  TRY(auto stored, base::ReadFile(path));
  if (base::TrimSpace(stored).empty()) return base::Error("archivo de cookies vacío");
  std::string plain = stored;
  if (platform::DataProtector::IsProtected(stored)) {
    TRY(auto opened, protectorFor(path).Unprotect(stored));
    plain = std::move(opened);
  }
  TRY(auto parsed, base::ParseJson(plain));
  if (!parsed.is_array()) return base::Error("el archivo de cookies no es una lista");
  std::vector<cdp::Cookie> out;
  for (const auto& item : parsed) {
    if (!item.is_object()) return base::Error("el archivo de cookies tiene un valor que no es una cookie");
    TRY(auto c, cdp::Cookie::fromJson(item));
    out.push_back(std::move(c));
  }
  return out;
}

base::Error WriteCookieFile(const std::string& path, const std::vector<cdp::Cookie>& cookies) {
  base::Json arr = base::Json::array();
  for (const auto& c : cookies) arr.push_back(c.toJson());
  TRY(auto sealed, protectorFor(path).Protect(base::DumpJsonCompact(arr)));
  return base::WriteFileAtomic(path, sealed, 0600);
}

void restoreBrowserCookies(const base::Context& ctx, cdp::Browser& browser, const std::string& path) {
  auto saved = ReadCookieFile(path);
  if (!saved.ok() || saved->empty()) return;
  std::vector<cdp::CookieParam> params;
  params.reserve(saved->size());
  for (const auto& c : *saved) params.push_back(cdp::ToCookieParam(c));
  base::IgnoreError(browser.SetCookies(ctx, params), "a run without the saved cookies asks the user to log in again");
}

void saveBrowserCookies(const base::Context& ctx, cdp::Browser& browser, const std::string& path) {
  auto cookies = browser.Cookies(ctx);
  if (!cookies.ok() || cookies->empty()) return;
  base::IgnoreError(WriteCookieFile(path, *cookies), "the next run asks the user to log in again");
}

}  // namespace korvel::autopilot
