// Points HOME and XDG_CONFIG_HOME at a fresh folder for one test, so the
// projects folder and the settings file are the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/files.h"
#include "support/test_support.h"

namespace korvel::app {

class HomeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    save("HOME", oldHome_);
    save("XDG_CONFIG_HOME", oldConfig_);
    ::setenv("HOME", home.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
    projects = base::JoinPath(home.path(), "Videos", "KORVEL Studio");
  }
  void TearDown() override {
    restore("HOME", oldHome_);
    restore("XDG_CONFIG_HOME", oldConfig_);
  }

  // A project folder `name` holding a "raw_capture.mp4" of `bytes` bytes.
  std::string makeProject(const std::string& name, size_t bytes = 16) {
    std::string dir = base::JoinPath(projects, name);
    testing::WriteFile(base::JoinPath(dir, "raw_capture.mp4"), std::string(bytes, 'v'));
    return dir;
  }

  testing::TempDir home;
  std::string projects;

 private:
  static void save(const char* name, std::optional<std::string>& out) {
    const char* v = std::getenv(name);
    if (v) out = v;
  }
  static void restore(const char* name, const std::optional<std::string>& old) {
    if (old) ::setenv(name, old->c_str(), 1);
    else ::unsetenv(name);
  }
  std::optional<std::string> oldHome_, oldConfig_;
};

// A PCM WAV of `samples` 16-bit mono samples at `rate` Hz.
inline std::string WavBytes(int rate, int samples) {
  auto le32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto le16 = [](std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
  };
  const uint32_t data = static_cast<uint32_t>(samples) * 2;
  std::string w = "RIFF";
  le32(w, 36 + data);
  w += "WAVEfmt ";
  le32(w, 16);
  le16(w, 1);
  le16(w, 1);
  le32(w, static_cast<uint32_t>(rate));
  le32(w, static_cast<uint32_t>(rate) * 2);
  le16(w, 2);
  le16(w, 16);
  w += "data";
  le32(w, data);
  w.append(data, '\0');
  return w;
}

}  // namespace korvel::app
