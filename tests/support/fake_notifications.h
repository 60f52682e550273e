// The desktop's notification service (org.freedesktop.Notifications) of a
// test's own, on the session bus DBUS_SESSION_BUS_ADDRESS names (a private
// bus, support/private_bus.h), on a thread of its own. It keeps every
// notification it is sent as "application|desktop entry|icon|summary|body".
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct _GMainContext GMainContext;

namespace korvel::testing {

class FakeNotifications {
 public:
  // Takes the service's name; fails the test when it cannot within 10 s.
  FakeNotifications();
  ~FakeNotifications();
  FakeNotifications(const FakeNotifications&) = delete;
  FakeNotifications& operator=(const FakeNotifications&) = delete;

  std::vector<std::string> received();

 private:
  void run();

  GMainContext* ctx_ = nullptr;
  std::thread thread_;
  std::atomic<bool> owned_{false}, quit_{false};
  std::mutex mu_;
  std::vector<std::string> received_;
};

}  // namespace korvel::testing
