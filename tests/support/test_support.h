// Shared helpers for the studio's tests: temporary folders, tiny media made with
// the real FFmpeg, and the paths of the build.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace korvel::testing {

// A fresh folder removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const;  // path joined with name
 private:
  std::string path_;
};

// Writes `data` to `path` (creating parent folders); fails the test on error.
void WriteFile(const std::string& path, const std::string& data);
// Names of the entries of `dir` that start with `prefix` (work folders left behind).
std::vector<std::string> EntriesStartingWith(const std::string& dir, const std::string& prefix);
std::string ReadFileOrEmpty(const std::string& path);

// Runs ffmpeg with the arguments (after "-hide_banner -loglevel error -y");
// fails the test when it does not exit 0.
void RunFFmpeg(const std::vector<std::string>& args);
// A test video of `seconds` at w×h and 30 fps (testsrc2), with a sine tone when asked.
void MakeTestVideo(const std::string& path, double seconds, int w = 320, int h = 180, bool with_audio = false);
// A mono WAV tone of `seconds` at `rate` Hz.
void MakeTestWav(const std::string& path, double seconds, int rate = 24000);

// Output of a program run to its end ("" when it cannot run).
std::string RunOutput(const std::string& program, const std::vector<std::string>& args);

// Polls `done` every 10 ms until it holds (true) or `limit` has passed (false).
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(30));

// The running (not zombie) processes whose command line holds `text` in
// one of its arguments, read from /proc.
std::vector<int> RunningProcessesMentioning(const std::string& text);

// The build folder and the source folder of the project.
std::string BuildDir();
std::string SourceDir();

}  // namespace korvel::testing
