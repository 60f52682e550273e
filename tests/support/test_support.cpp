/*
 * Gives tests their folders, files, generated media and waiting, mostly by running real programs
 * and reading the real file system. The media makers only build argument lists and pass them to
 * RunFFmpeg, which reports a failure to the test. The ASSERT checks leave just the helper they
 * stand in, so the calling test carries on after a failed one.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <thread>

#include <fmt/format.h>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"

namespace korvel::testing {

TempDir::TempDir() {
  auto made = base::MakeTempDir("korvel-test-");
  EXPECT_TRUE(made.ok()) << made.error().text();
  path_ = made.value();
}

TempDir::~TempDir() { (void)base::RemoveAll(path_); }  // a leftover in /tmp fails no test

std::string TempDir::file(const std::string& name) const { return base::JoinPath(path_, name); }

std::vector<std::string> EntriesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& name : base::ListDir(dir)) {
    // Searching backwards from position 0 can match only at the start; an empty prefix matches
    // every name.
    if (name.rfind(prefix, 0) == 0) found.push_back(name);
  }
  return found;
}

void WriteFile(const std::string& path, const std::string& data) {
  ASSERT_FALSE(base::MkdirAll(base::DirName(path))) << path;
  ASSERT_FALSE(base::WriteFileAtomic(path, data)) << path;
}

std::string ReadFileOrEmpty(const std::string& path) {
  // A missing file and an empty one look the same to the caller. The /proc scan below relies on
  // this for processes that end while it runs.
  auto r = base::ReadFile(path);
  return r.ok() ? r.value() : std::string();
}

void RunFFmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> full = {"-hide_banner", "-loglevel", "error", "-y"};
  full.insert(full.end(), args.begin(), args.end());
  auto r = base::RunCombined(base::Context::Background(), "ffmpeg", full);
  ASSERT_TRUE(r.ok()) << r.error().text() << "\n" << r.value();
}

void MakeTestVideo(const std::string& path, double seconds, int w, int h, bool with_audio) {
  std::vector<std::string> args = {"-f", "lavfi", "-i",
                                   fmt::format("testsrc2=size={}x{}:rate=30:duration={}", w, h, seconds)};
  if (with_audio) {
    // FFmpeg applies options to the next file named, so this second input must be added before the
    // codec options, which belong to the output.
    args.insert(args.end(),
                {"-f", "lavfi", "-i", fmt::format("sine=frequency=440:sample_rate=48000:duration={}", seconds)});
  }
  // With yuv420p, libx264 needs an even width and height.
  args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  if (with_audio) args.insert(args.end(), {"-c:a", "aac", "-shortest"});
  args.push_back(path);
  RunFFmpeg(args);
}

void MakeTestWav(const std::string& path, double seconds, int rate) {
  RunFFmpeg({"-f", "lavfi", "-i", fmt::format("sine=frequency=330:sample_rate={}:duration={}", rate, seconds), "-ac",
             "1", "-c:a", "pcm_s16le", path});
}

std::string RunOutput(const std::string& program, const std::vector<std::string>& args) {
  auto run = base::RunCombined(base::Context::Background(), program, args);
  return run.value();
}

std::string BuildDir() { return KORVEL_BINARY_DIR; }
std::string SourceDir() { return KORVEL_SOURCE_DIR; }

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it runs at least once even with a zero limit, and
  // once more after the last sleep. Time spent inside done can stretch the wait past the limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<int> RunningProcessesMentioning(const std::string& text) {
  std::vector<int> out;
  for (const auto& name : base::ListDir("/proc")) {
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFileOrEmpty("/proc/" + name + "/stat");
    // The program name in stat is in parentheses and may itself hold spaces or ')', so the last
    // ')' is the one that closes it. In "42 (a) b) S 1" the state is the S two places after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    const std::string cmdline = ReadFileOrEmpty("/proc/" + name + "/cmdline");
    // Arguments in cmdline are separated by NUL bytes, so text with a space in it does not match
    // across two arguments.
    if (cmdline.find(text) != std::string::npos) out.push_back(std::stoi(name));
  }
  return out;
}

}  // namespace korvel::testing
