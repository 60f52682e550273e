// demo_app.h: a small web application the development cloud serves for the
// Autopilot to walk: a log-in form at "/" (the address the Autopilot offers
// for a demo tenant) that leads to a list of orders at "/demo/pedidos". Plain
// HTML in Spanish, the same bytes every time.
#pragma once

#include <string>

namespace korvel::clouddev {

inline constexpr const char* kDemoLoginPath = "/";
inline constexpr const char* kDemoListPath = "/demo/pedidos";

std::string DemoLoginPage();
std::string DemoListPage();

}  // namespace korvel::clouddev
