// Test controls of the development cloud (faults, the request log, stored
// uploads) over plain HTTP. Header-only: tests that use it link korvel_api.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "api/http_client.h"
#include "base/json.h"

namespace korvel::testing {

inline api::HttpResponse CloudDevCall(const std::string& base, const std::string& method, const std::string& path,
                                      const std::string& body = "") {
  api::HttpClient http(std::chrono::seconds(30));
  api::HttpRequest req;
  req.method = method;
  req.url = base + path;
  req.body = body;
  if (!body.empty()) req.headers = {{"Content-Type", "application/json"}};
  auto r = http.Do(base::Context::Background(), req);
  EXPECT_TRUE(r.ok()) << method << " " << path << ": " << r.error().text();
  return r.value();
}

// The next `count` requests to `path` answer `status` and `body` (after `delay_ms`);
// status 0 with a delay only stalls them.
inline void CloudDevFault(const std::string& base, const std::string& path, int status, const std::string& body,
                          int count = 1, int delay_ms = 0) {
  base::Json j = base::Json::object();
  j["path"] = path;
  j["status"] = status;
  j["body"] = body;
  j["count"] = count;
  j["delay_ms"] = delay_ms;
  auto r = CloudDevCall(base, "POST", "/dev/faults", base::DumpJsonCompact(j));
  EXPECT_EQ(r.status, 200) << r.body;
}

// What the server received, oldest first (its own /dev/ controls excluded).
inline base::Json CloudDevRequests(const std::string& base) {
  auto r = CloudDevCall(base, "GET", "/dev/requests");
  auto parsed = base::ParseJson(r.body);
  EXPECT_TRUE(parsed.ok()) << r.body;
  return parsed.ok() ? *parsed : base::Json::array();
}

}  // namespace korvel::testing
