#include "app/bind_method.h"

#include <gtest/gtest.h>

#include "render/assemble_request.h"

namespace korvel::app {
namespace {

using base::Json;

// Stands in for the App: keeps what a bound method received.
struct Receiver {
  std::string folder;
  render::AssembleRequest request;
  base::Error Render(const std::string& projectDir, const render::AssembleRequest& req) {
    folder = projectDir;
    request = req;
    return {};
  }
};

TEST(BindMethod, ArgumentsReachTheMethodCleaned) {
  Receiver r;
  platform::BoundMethod m = binding::bind(r, "Render", &Receiver::Render);
  const struct {
    Json folder;
    const char* received;
  } cases[] = {
      {" \t\n", ""},  // only spaces: no folder, as the page's blank field means
      {nullptr, ""},
      {"/p/Proyecto 1 ", "/p/Proyecto 1 "},  // a folder name keeps its own spaces
  };
  for (const auto& c : cases) {
    auto answer =
        m.handler(Json::array({c.folder, Json::parse(R"({"video_title":" Alta ","segments":[{"caption":"  Paso uno "}],
                                   "brand_kit":{"brand_name":"Acme\n","logo_path":"  "}})")}));
    ASSERT_TRUE(answer.ok()) << answer.error().text();
    EXPECT_EQ(r.folder, c.received) << c.folder.dump();
    EXPECT_EQ(r.request.video_title, "Alta");
    ASSERT_EQ(r.request.segments.size(), 1u);
    EXPECT_EQ(r.request.segments[0].caption, "Paso uno");
    EXPECT_EQ(r.request.brand_kit->brand_name, "Acme");
    EXPECT_EQ(r.request.brand_kit->logo_path, "");
  }
  // A value of the wrong type is still refused with its place named.
  auto bad = m.handler(Json::array({"/p", Json::parse(R"({"video_title":3})")}));
  EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace korvel::app
