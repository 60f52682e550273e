#include "app/recovery.h"

#include <ctime>

#include <fmt/format.h>

#include "app/texts.h"
#include "base/files.h"
#include "project/files.h"
#include "recorder/finish.h"
#include "recorder/session_journal.h"

namespace korvel::app {

std::string recoveryMessage(const std::string& folderName, double seconds) {
  return fmt::format(kRecoveredFmt, folderName, seconds);
}

std::vector<std::string> recoverInterruptedRecordings(const base::Context& ctx, const std::string& projectsDir) {
  std::vector<std::string> messages;
  const auto now = static_cast<int64_t>(std::time(nullptr));
  for (const auto& name : base::ListDir(projectsDir)) {
    const std::string dir = base::JoinPath(projectsDir, name);
    if (!base::IsRegularFile(base::JoinPath(dir, project::kSessionJournalFile))) continue;
    auto journal = recorder::LoadSessionJournal(dir);
    if (journal.ok() && !recorder::IsAbandoned(journal.value(), now)) continue;
    auto kept = recorder::FinishInterrupted(ctx, dir);
    if (kept.ok()) messages.push_back(recoveryMessage(name, kept->duration_sec));
  }
  return messages;
}

}  // namespace korvel::app
