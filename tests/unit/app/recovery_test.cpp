/*
 * Checks the message for a recovered recording and the cases in which recovery must leave a folder
 * alone. The second test builds one folder with a fresh journal and one without any, runs
 * RecoverInterruptedRecordings over their parent, and expects no recoveries and the files still
 * there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

#include "app/recovery.h"
#include "base/files.h"
#include "project/files.h"
#include "recorder/session_journal.h"
#include "support/test_support.h"

namespace korvel::app {
namespace {

TEST(Recovery, TheMessageNamesTheFolderAndWhatWasKept) {
  EXPECT_EQ(RecoveryMessage("20260101-120000", 12.345),
            "Se recuperó una grabación interrumpida: 20260101-120000 (12.3 s)");
}

// A recording another studio is still making is not touched, and a folder
// without a journal is an ordinary project.
TEST(Recovery, LeavesLiveRecordingsAndOrdinaryProjectsAlone) {
  testing::TempDir projects;
  const std::string live = projects.file("20260101-120000");
  recorder::SessionJournal j;
  // This process's own id, together with the current time below, describes a recorder that is
  // still running.
  j.pid = static_cast<int>(::getpid());
  j.updated_at = static_cast<int64_t>(std::time(nullptr));
  j.segments = {"capture_seg_001.mp4"};
  ASSERT_FALSE(base::MkdirAll(live));
  ASSERT_FALSE(recorder::SaveSessionJournal(live, j));
  testing::WriteFile(base::JoinPath(live, "capture_seg_001.mp4"), "still being written");
  // This folder gets no journal, so its capture must keep its exact content.
  testing::WriteFile(projects.file("20250101-080000/raw_capture.mp4"), "done");

  EXPECT_TRUE(RecoverInterruptedRecordings(base::Context::Background(), projects.path()).empty());
  EXPECT_TRUE(base::PathExists(base::JoinPath(live, project::kSessionJournalFile)));
  EXPECT_TRUE(base::PathExists(base::JoinPath(live, "capture_seg_001.mp4")));
  EXPECT_EQ(testing::ReadFileOrEmpty(projects.file("20250101-080000/raw_capture.mp4")), "done");
}

}  // namespace
}  // namespace korvel::app
