// A project folder and a dubbing service wired to the development cloud: the
// cloud client logged in with the demo pairing code and the public translation
// stand-ins in place of the real services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/client.h"
#include "api/records.h"
#include "base/json.h"
#include "dubbing/service.h"
#include "support/cloud_dev_server.h"
#include "support/progress.h"
#include "support/test_support.h"

namespace korvel::dubbing::testing {

using korvel::testing::Progress;

class DubCloudTest : public ::testing::Test {
 protected:
  void SetUp() override;

  const std::string& cloud() const { return server_.url(); }
  std::string project() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }
  // Writes "script.json" with two steps (5 s each) in Spanish.
  void writeScript();
  // Writes "raw_capture.mp4" (320x180, 30 fps) of `seconds`.
  void writeRecording(double seconds, bool withAudio = false);
  void fault(const std::string& path, int status, int count = 1, int delayMs = 0);
  base::Json requestsTo(const std::string& path);
  ProgressFunc recorder();

  korvel::testing::CloudDevServer server_;
  korvel::testing::TempDir dir_;
  std::shared_ptr<api::Client> client_ = std::make_shared<api::Client>();
  std::unique_ptr<Service> service_;
  std::vector<Progress> progress_;
};

}  // namespace korvel::dubbing::testing
