// Which addresses count as the web: what the desktop's browser and the
// Autopilot may open.
#include "base/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel::base {
namespace {

TEST(IsWebAddress, OnlyHttpAndHttpsWithAHost) {
  const struct {
    std::string url;
    bool web;
  } cases[] = {
      {"https://erp.example.com/login", true},
      {"http://127.0.0.1:8080/", true},
      {"https://Example.COM", true},
      {"HTTPS://example.com", false},
      {"Http://example.com", false},
      {"http://user:secret@example.com/", true},
      {"http://[::1]:9000/x", true},
      {"https://example.com?q=a:b", true},
      {"file:///home/ana/secret.txt", false},
      {"FILE:///etc/passwd", false},
      {"file://localhost/etc/passwd", false},
      {"data:text/html,<h1>hola</h1>", false},
      {"javascript:alert(1)", false},
      {"JavaScript://%0aalert(1)", false},
      {"about:blank", false},
      {"chrome://settings", false},
      {"view-source:https://example.com", false},
      {"blob:https://example.com/1234", false},
      {"filesystem:https://example.com/temporary/a", false},
      {"ftp://example.com/", false},
      {"https:example.com", false},
      {"http:/example.com", false},
      {"https://", false},
      {"http://:80/", false},
      {"http://user@/", false},
      {"example.com", false},
      {"", false},
      {" https://example.com", false},
      {"https://exa\tmple.com", false},
      {"https://example.com/\nfile:///", false},
      {std::string("https://example.com\0file:///etc/passwd", 38), false},
      {"java\tscript:alert(1)", false},
      {"ht\ntp://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

}  // namespace
}  // namespace korvel::base
