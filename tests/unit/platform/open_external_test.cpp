// Handing targets to the desktop's opener: an opener that gives up at once is
// an error the page can show; one that keeps running counts as started.
#include "platform/open_external.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/files.h"
#include "support/test_support.h"

namespace korvel::platform {
namespace {

using namespace std::chrono_literals;

std::string script(const testing::TempDir& dir, const std::string& name, const std::string& body) {
  std::string path = dir.file(name);
  testing::WriteFile(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(OpenWithOpener, ReportsAnOpenerThatGivesUp) {
  testing::TempDir dir;
  const struct {
    const char* body;
    const char* reason;
  } cases[] = {
      {"exit 3", "no hay ningún programa del sistema configurado para abrirlo"},
      {"exit 2", "el sistema no lo encuentra"},
      {"exit 4", "el programa del sistema no pudo abrirlo"},
  };
  for (const auto& c : cases) {
    const std::string opener = script(dir, "opener", c.body);
    base::Error err = OpenWithOpener(opener, "/srv/video final.mp4", 5s);
    EXPECT_EQ(err.text(), std::string("no se pudo abrir /srv/video final.mp4: ") + c.reason + " (" + opener +
                              ": exit status " + std::string(c.body).substr(5) + ")")
        << c.body;
  }
}

TEST(OpenWithOpener, AnOpenerThatSucceedsOrKeepsRunningIsFine) {
  testing::TempDir dir;
  EXPECT_FALSE(OpenWithOpener(script(dir, "quick", "exit 0"), "/srv/a.mp4", 5s));
  // Some openers wait for the program they started: past the grace time it counts as opened.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(OpenWithOpener(script(dir, "player", "sleep 3"), "/srv/a.mp4", 200ms));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2500ms);
}

TEST(OpenWithOpener, RefusesWhatIsNotAnAbsolutePathOrWebAddress) {
  testing::TempDir dir;
  const std::string opener = script(dir, "quick", "exit 0");
  for (const char* target : {"", "--help", "video.mp4", "file:///etc/passwd", "javascript:alert(1)"}) {
    EXPECT_EQ(OpenWithOpener(opener, target, 1s).text(), "solo se pueden abrir rutas absolutas o direcciones web")
        << target;
  }
  EXPECT_FALSE(OpenWithOpener(opener, "https://acme.example", 1s));
  EXPECT_TRUE(OpenWithOpener(dir.file("missing-opener"), "/srv/a.mp4", 1s));
}

}  // namespace
}  // namespace korvel::platform
