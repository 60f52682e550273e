/*
 * Checks how failed replies and bad input turn into errors, with no server behind any of the
 * tests. HTTP statuses and bodies go through parseAPIError, while addresses and credentials are
 * refused before a connection is tried; small helpers for clip names, query text and upload parts
 * are covered on the way. A base::Error reads as true when it holds an error, so EXPECT_FALSE
 * around a call means that it succeeded. Texts are compared in full where the wording is part of
 * the behaviour.
 */
#include <gtest/gtest.h>

#include "api/client.h"
#include "api/http_client.h"
#include "base/files.h"
#include "base/text.h"
#include "support/test_support.h"

namespace korvel::api {
namespace {

// A message that is not blank after trimming wins, even at 504. Without one, a 504 gets a fixed
// text and its detail is ignored; its wording differs by whether the body decoded ("{}") or not
// (HTML). Other statuses fall to detail, title, then the trimmed body cut at 220 bytes, and a
// blank body leaves just the status.
TEST(ParseAPIError, FollowsMessageThen504ThenDetailThenTitleThenRawText) {
  const std::string long_text(1000, 'x');
  const struct {
    int status;
    std::string body;
    std::string want;
  } cases[] = {
      {401, R"({"message":"  token vencido  "})", "token vencido"},
      {504, "{}", "el servidor tardó demasiado en responder (tiempo de espera 504). Intenta nuevamente."},
      {504, "<html><body>Gateway Timeout</body></html>",
       "el servidor tardó demasiado en responder (504). Intenta nuevamente."},
      {504, R"({"message":"la IA está ocupada"})", "la IA está ocupada"},
      {504, R"({"detail":"no se usa"})",
       "el servidor tardó demasiado en responder (tiempo de espera 504). Intenta nuevamente."},
      {400, R"({"message":"  ","detail":" falta el video ","title":"Bad"})", "falta el video"},
      {403, R"({"title":" Prohibido "})", "Prohibido"},
      {500, long_text, "error del servidor (500): " + std::string(220, 'x') + "..."},
      {500, "  " + std::string(220, 'y') + "  ", "error del servidor (500): " + std::string(220, 'y')},
      {502, "", "el servidor respondió con error HTTP 502"},
      {502, " \n ", "el servidor respondió con error HTTP 502"},
      {400, "{}", "error del servidor (400): {}"},
      {422, R"({"detail":[{"loc":["body","code"],"msg":"field required"}]})",
       R"(error del servidor (422): {"detail":[{"loc":["body","code"],"msg":"field required"}]})"},
      {404, "[1,2]", "error del servidor (404): [1,2]"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseAPIError(c.status, c.body).text(), c.want) << c.status << " " << c.body;
}

TEST(ParseAPIError, ReadsOnlyTheFirst4096Bytes) {
  // A JSON message beyond the first 4096 bytes no longer decodes: the raw text is used.
  std::string body = R"({"pad":")" + std::string(5000, 'p') + R"(","message":"oculto"})";
  // The opening {"pad":" takes 8 bytes, so a cut at 4096 falls inside the run of p and leaves the
  // string unclosed.
  EXPECT_EQ(parseAPIError(500, body).text(), "error del servidor (500): " + body.substr(0, 220) + "...");
  // 28 bytes before the padding, 4000 of it and 2 to close make 4030, under the limit.
  std::string fits = R"({"message":"visible","pad":")" + std::string(4000, 'p') + R"("})";
  EXPECT_EQ(parseAPIError(500, fits).text(), "visible");
}

TEST(ClipFileName, PadsToThreeDigitsAndDefaultsToWav) {
  EXPECT_EQ(ClipFileName(5, "mp3"), "seg_005.mp3");
  // Three digits are a minimum width: 1234 keeps its four.
  EXPECT_EQ(ClipFileName(1234, ""), "seg_1234.wav");
  EXPECT_EQ(ClipFileName(0, "wav"), "seg_000.wav");
}

TEST(QueryEscape, KeepsUnreservedAndEncodesTheRest) {
  // A space becomes a plus sign, and ú becomes its two UTF-8 bytes, C3 BA.
  EXPECT_EQ(QueryEscape("Abre el menú|x&y=1~._-"), "Abre+el+men%C3%BA%7Cx%26y%3D1~._-");
}

TEST(AttachFile, MissingFileIsAnErrorAndAddsNoPart) {
  testing::TempDir dir;
  MultipartBody body;
  base::Error err = attachFile(body, "proxy_video", dir.file("no.mp4"));
  ASSERT_TRUE(err);
  EXPECT_NE(err.text().find("no.mp4"), std::string::npos) << err.text();
  EXPECT_TRUE(body.parts().empty());

  testing::WriteFile(dir.file("a b.mp4"), "data");
  ASSERT_FALSE(attachFile(body, "proxy_video", dir.file("a b.mp4")));
  // One part in total: the failed call before it left nothing behind.
  ASSERT_EQ(body.parts().size(), 1u);
  EXPECT_TRUE(body.parts()[0].is_file);
  EXPECT_EQ(body.parts()[0].file_path, dir.file("a b.mp4"));
}

TEST(HttpClient, RejectsAddressesThatAreNotHttp) {
  EXPECT_FALSE(HttpClient::CheckURL("https://tenant.example/api"));
  EXPECT_FALSE(HttpClient::CheckURL("http://127.0.0.1:8080/x"));
  // No text, no scheme, two foreign schemes, and a missing colon.
  for (const char* bad : {"", "tenant.example/api", "file:///etc/passwd", "ftp://x/y", "http//x"}) {
    base::Error err = HttpClient::CheckURL(bad);
    EXPECT_TRUE(err) << bad;
    EXPECT_TRUE(base::StartsWith(err.text(), "dirección inválida")) << err.text();
  }
}

TEST(Client, ConfigureTrimsAndEmptyTextsDisconnect) {
  Client c;
  EXPECT_FALSE(c.IsConfigured());
  // Blanks and trailing slashes are trimmed first, which is why " / " further down counts as no
  // address.
  c.Configure("  https://t.example///  ", "  tok ");
  EXPECT_TRUE(c.IsConfigured());
  // The new pair replaces the old one whole: a blank token does not keep "tok".
  c.Configure("https://t.example", "   ");
  EXPECT_FALSE(c.IsConfigured());
  c.Configure(" / ", "tok");
  EXPECT_FALSE(c.IsConfigured());
  c.Configure("", "");
  EXPECT_FALSE(c.IsConfigured());
}

TEST(Client, NotConfiguredCallsFailBeforeAnyTraffic) {
  Client c;
  const base::Context ctx = base::Context::Background();
  EXPECT_EQ(c.GetMe(ctx).error().text(), kNotConnected);
  EXPECT_EQ(c.DecideAgentStep(ctx, {}).error().text(), kNotConnected);
  EXPECT_EQ(c.GenerateEduGuide(ctx, {}).error().text(), kNotConnected);
  EXPECT_EQ(c.TranslateScript(ctx, {}).error().text(), kNotConnected);
  EXPECT_EQ(c.AnalyzeVideo(ctx, {}).error().text(), kNotConnected);
  EXPECT_EQ(c.PublishVideo(ctx, {}).error().text(), kNotConnected);
  testing::TempDir dir;
  EXPECT_EQ(c.GenerateTTS(ctx, dir.path(), "Kore", "", {}).error().text(), kNotConnected);
  // The connection check comes before the audio folder is made.
  EXPECT_FALSE(base::PathExists(dir.file("audio")));
}

TEST(Client, LoginInputChecksNeedNoServer) {
  Client c;
  const base::Context ctx = base::Context::Background();
  // Slashes alone trim to nothing, so this is a missing address, not a malformed one.
  EXPECT_EQ(c.Login(ctx, "  //  ", "a@b.c", "x").error().text(),
            std::string("indica la URL de tu tenant de KORVEL (ej. ") + kExampleTenantURL + ")");
  for (const char* code : {"", "   ", "\t\n"}) {
    EXPECT_EQ(c.LoginWithCode(ctx, "http://127.0.0.1:1", code).error().text(),
              "ingresa el código seguro generado en tu base de datos de KORVEL Cloud");
  }
  // A malformed address is reported as it is, not as a connection failure.
  EXPECT_TRUE(base::StartsWith(c.Login(ctx, "tenant sin esquema", "a", "b").error().text(), "dirección inválida"));
}

}  // namespace
}  // namespace korvel::api
