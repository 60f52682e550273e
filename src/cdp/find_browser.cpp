#include "cdp/find_browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"

namespace korvel::cdp {

const std::vector<std::string>& BrowserNames() {
  static const std::vector<std::string> names = {"google-chrome",    "google-chrome-stable", "chromium",
                                                 "chromium-browser", "microsoft-edge",       "microsoft-edge-stable"};
  return names;
}

const std::vector<std::string>& BrowserFolders() {
  static const std::vector<std::string> folders = {"/opt/google/chrome", "/usr/bin", "/snap/bin"};
  return folders;
}

namespace {

// stat follows links, so a link to a binary counts; a folder is refused even though it can carry
// the execute bit.
bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Chrome's own folder holds the binary under the short name "chrome".
std::vector<std::string> namesInFolder() {
  std::vector<std::string> names = {"chrome"};
  names.insert(names.end(), BrowserNames().begin(), BrowserNames().end());
  return names;
}

}  // namespace

std::string FindBrowserIn(const std::string& path_env, const std::vector<std::string>& folders) {
  // The name is the outer loop, so with PATH "/a:/b" google-chrome in /b beats chromium in /a. For
  // that value `start` goes 0, 3, 6 and stops past the size of 5.
  for (const auto& name : BrowserNames()) {
    size_t start = 0;
    while (start <= path_env.size()) {
      size_t colon = path_env.find(':', start);
      if (colon == std::string::npos) colon = path_env.size();
      std::string dir = path_env.substr(start, colon - start);
      start = colon + 1;
      // An empty entry would mean the working folder: never run a browser from there.
      if (dir.empty()) continue;
      std::string candidate = base::JoinPath(dir, name);
      if (isExecutableFile(candidate)) return candidate;
    }
  }
  // Here the folder is the outer loop: an earlier folder wins whatever the name found in it.
  for (const auto& folder : folders) {
    for (const auto& name : namesInFolder()) {
      std::string candidate = base::JoinPath(folder, name);
      if (isExecutableFile(candidate)) return candidate;
    }
  }
  return "";
}

std::string FindBrowser() {
  const char* path = std::getenv("PATH");
  return FindBrowserIn(path ? path : "", BrowserFolders());
}

}  // namespace korvel::cdp
