// A test on a private X screen of 640 by 360 with the studio's desktop on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_x11.h"
#include "support/xvfb_server.h"

namespace korvel::recorder {

class X11ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = testing::XvfbServer::Start(640, 360);
    ASSERT_TRUE(started.ok()) << started.error().text();
    xvfb = std::move(started.value());
    desktop = std::make_unique<platform::X11Desktop>(xvfb->display());
    ASSERT_TRUE(desktop->connected());
  }
  // Runs a program on the screen (xdotool, ffmpeg) and expects it to succeed.
  void run(const std::string& program, const std::vector<std::string>& args) {
    auto r = xvfb->Run(program, args);
    ASSERT_TRUE(r.ok()) << program << ": " << r.error().text() << " " << r.value();
  }
  void xdotool(const std::vector<std::string>& args) { run("xdotool", args); }

  std::unique_ptr<testing::XvfbServer> xvfb;
  std::unique_ptr<platform::X11Desktop> desktop;
};

}  // namespace korvel::recorder
