/*
 * Checks how a recording's journal is judged and how it is kept on disk. The first test gives the
 * abandonment check pairs of process id and timestamp against a fixed clock. The second saves a
 * journal into a temporary directory, loads it back and removes it, each step relying on the one
 * before.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/files.h"
#include "project/files.h"
#include "recorder/session_journal.h"
#include "support/test_support.h"

namespace korvel::recorder {
namespace {

// Which journals the next start finishes: a recording is left alone only
// while a live studio keeps its journal fresh.
TEST(SessionJournal, AbandonedWhenItsStudioIsGoneOrItHasGoneStale) {
  const int64_t now = 1'000'000;
  const int self = static_cast<int>(::getpid());
  const int gone = 0x3ffffff0;  // above any pid this machine hands out
  const struct {
    int pid;
    int64_t updated_at;
    bool abandoned;
  } cases[] = {
      {self, now - 1, false}, {self, now - 10, true}, {gone, now - 1, true},
      {1, now - 2, false},    {1, now - 60, true},    {0, now, true},
  };
  // Either sign is enough to abandon: this process's own pid passes at age 1 but not at age 10,
  // and pid 0 fails even with an age of 0.
  for (const auto& c : cases) {
    SessionJournal j;
    j.pid = c.pid;
    j.updated_at = c.updated_at;
    EXPECT_EQ(IsAbandoned(j, now), c.abandoned) << c.pid << " " << now - c.updated_at;
  }
}

TEST(SessionJournal, SavedLoadedAndRemoved) {
  testing::TempDir dir;
  SessionJournal j;
  j.pid = 42;
  j.fps = 24;
  j.screen_width = 640;
  j.screen_height = 360;
  j.segments = {"capture_seg_001.mp4", "capture_seg_002.mp4"};
  j.mic_segments = {"mic_seg_001.m4a"};
  j.missing_sources = {"cámara: no se eligió ningún dispositivo"};
  // The result is an error that tests true on failure, so false means the journal was saved.
  ASSERT_FALSE(SaveSessionJournal(dir.path(), j));
  auto back = LoadSessionJournal(dir.path());
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back->toJson(), j.toJson());
  RemoveSessionJournal(dir.path());
  EXPECT_FALSE(base::PathExists(dir.file(project::kSessionJournalFile)));
  EXPECT_FALSE(LoadSessionJournal(dir.path()).ok());
}

}  // namespace
}  // namespace korvel::recorder
