/*
 * Connects a dubbing service to the development cloud server and fills the project folder with its
 * input files. SetUp logs in first, because the client needs the tenant address and token from
 * that reply before the service can use it. Tests then plan failures with fault, run a job, and
 * check requestsTo and progress_.
 */
#include "dub_fixture.h"

#include "base/files.h"
#include "project/script.h"
#include "support/cloud_dev_controls.h"

namespace korvel::dubbing::testing {

void DubCloudTest::SetUp() {
  // A fatal failure in SetUp leaves service_ null, and GoogleTest then skips the test body.
  ASSERT_TRUE(server_.ok());
  auto login =
      client_->LoginWithCode(base::Context::Background(), server_.url(), korvel::testing::CloudDevServer::kPairingCode);
  ASSERT_TRUE(login.ok()) << login.error().text();
  client_->Configure(login->tenant_url, login->access_token);
  service_ = std::make_unique<Service>(client_, std::make_shared<render::Assembler>(),
                                       PublicTranslators{server_.url(), server_.url()});
  // Comes last, so that the login is not among the requests a test looks at.
  korvel::testing::CloudDevCall(server_.url(), "DELETE", "/dev/requests");
}

void DubCloudTest::writeScript() {
  project::Script s;
  s.title = "Crear un informe";
  s.description = "Guía rápida";
  s.tags = {"informes"};
  s.segments.push_back({1, 0, 5, "Abre el Panel Pro y pulsa Nuevo", "Abre el Panel Pro", std::nullopt, "", 0, {}, {}});
  s.segments.push_back({2, 5, 10, "Guarda el informe con la API", "Guarda", std::nullopt, "", 0, {}, {}});
  korvel::testing::WriteFile(file("script.json"), base::DumpJson(s.toJson()));
}

void DubCloudTest::writeRecording(double seconds, bool withAudio) {
  korvel::testing::MakeTestVideo(file("raw_capture.mp4"), seconds, 320, 180, withAudio);
}

void DubCloudTest::fault(const std::string& path, int status, int count, int delayMs) {
  // Status 0 goes with an empty body, as in a fault that sets only delayMs; other statuses carry a
  // JSON message.
  korvel::testing::CloudDevFault(server_.url(), path, status, status ? R"({"message":"falla de prueba"})" : "", count,
                                 delayMs);
}

base::Json DubCloudTest::requestsTo(const std::string& path) {
  // Starts as an array, so no match gives size 0, not null.
  base::Json out = base::Json::array();
  for (const auto& r : korvel::testing::CloudDevRequests(server_.url())) {
    if (r.value("path", "") == path) out.push_back(r);
  }
  return out;
}

ProgressFunc DubCloudTest::recorder() {
  // Captures this, so the callback must not outlive the fixture. Calls append: clear progress_
  // between jobs.
  return [this](const std::string& title, const std::string& detail, int percent) {
    progress_.push_back({title, detail, percent});
  };
}

}  // namespace korvel::dubbing::testing
