// Where the bearer token may travel: https anywhere, plain http only to this machine.
#include <gtest/gtest.h>

#include "api/http_client.h"

namespace korvel::api {
namespace {

TEST(CheckSecureURL, PlainHttpOnlyToThisMachine) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://acme.korvel.app", true},
      {"HTTPS://acme.korvel.app/api", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.9.8.7/api", true},
      {"http://localhost:3000", true},
      {"http://LOCALHOST", true},
      {"http://[::1]:9000/api", true},
      {"http://acme.korvel.app", false},
      {"http://10.0.0.5", false},
      {"http://128.0.0.1", false},
      {"http://127.0.0.1.evil.example", false},
      {"http://localhost.evil.example", false},
      {"http://[::ffff:10.0.0.1]", false},
      {"http://0.0.0.0", false},
      {"ftp://127.0.0.1", false},
      {"127.0.0.1:8080", false},
  };
  for (const auto& c : cases) {
    base::Error err = HttpClient::CheckSecureURL(c.url);
    EXPECT_EQ(err.ok(), c.allowed) << c.url << ": " << err.text();
  }
  // The message repeats the address, so the user sees which one was refused.
  EXPECT_EQ(HttpClient::CheckSecureURL("http://acme.korvel.app").text(),
            "la dirección http://acme.korvel.app no es segura: la conexión con KORVEL Cloud va siempre por HTTPS "
            "(http:// solo se admite para la nube de desarrollo en este equipo)");
}

}  // namespace
}  // namespace korvel::api
