/*
 * Keeps the journal as one JSON file in the project folder and judges from it whether a recording
 * was left behind. IsInterrupted loads the journal afresh on each call and hands its decision to
 * IsAbandoned unless the journal is already marked as ended.
 */
#include "recorder/session_journal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/files.h"
#include "project/files.h"

namespace korvel::recorder {

base::Error SaveSessionJournal(const std::string& projectDir, const SessionJournal& journal) {
  return base::WriteJsonFile(base::JoinPath(projectDir, project::kSessionJournalFile), journal.toJson(), 0644);
}

base::Result<SessionJournal> LoadSessionJournal(const std::string& projectDir) {
  auto text = base::ReadFile(base::JoinPath(projectDir, project::kSessionJournalFile));
  if (!text.ok()) return {SessionJournal{}, text.error()};
  return base::DecodeRecord<SessionJournal>(*text);
}

void RemoveSessionJournal(const std::string& projectDir) {
  // Best effort: the recording has ended either way.
  base::IgnoreError(base::RemoveFile(base::JoinPath(projectDir, project::kSessionJournalFile)),
                    "best effort: the recording has ended either way");
}

bool IsInterrupted(const std::string& projectDir, int64_t nowSeconds) {
  auto j = LoadSessionJournal(projectDir);
  // A missing or unreadable journal counts as not interrupted.
  if (!j.ok()) return false;
  return j->ended || IsAbandoned(*j, nowSeconds);
}

bool IsAbandoned(const SessionJournal& journal, int64_t nowSeconds, int64_t staleSeconds) {
  // Age comes before the pid checks, so a reused pid cannot keep a stale journal alive.
  if (nowSeconds - journal.updated_at >= staleSeconds) return true;
  if (journal.pid <= 0) return true;
  if (journal.pid == ::getpid()) return false;
  // Signal 0 only probes the pid. EPERM means that a process exists, so ESRCH alone counts as
  // gone.
  return ::kill(journal.pid, 0) != 0 && errno == ESRCH;
}

}  // namespace korvel::recorder
