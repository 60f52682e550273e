#include "recorder/session_journal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "base/files.h"
#include "project/files.h"

namespace korvel::recorder {

using base::Json;

Json SessionJournal::toJson() const {
  Json j = Json::object();
  base::put(j, "pid", pid);
  base::put(j, "updated_at", updated_at);
  base::put(j, "fps", fps);
  base::put(j, "screen_width", screen_width);
  base::put(j, "screen_height", screen_height);
  base::put(j, "segments", segments);
  base::put(j, "webcam_segments", webcam_segments);
  base::put(j, "mic_segments", mic_segments);
  base::put(j, "system_segments", system_segments);
  base::put(j, "missing_sources", missing_sources);
  base::put(j, "events", events);
  return j;
}

base::Result<SessionJournal> SessionJournal::fromJson(const Json& j) {
  SessionJournal s;
  base::ObjectReader r(j);
  r.read("pid", s.pid);
  r.read("updated_at", s.updated_at);
  r.read("fps", s.fps);
  r.read("screen_width", s.screen_width);
  r.read("screen_height", s.screen_height);
  r.read("segments", s.segments);
  r.read("webcam_segments", s.webcam_segments);
  r.read("mic_segments", s.mic_segments);
  r.read("system_segments", s.system_segments);
  r.read("missing_sources", s.missing_sources);
  r.read("events", s.events);
  return {std::move(s), r.error()};
}

base::Error SaveSessionJournal(const std::string& projectDir, const SessionJournal& journal) {
  return base::WriteJsonFile(base::JoinPath(projectDir, project::kSessionJournalFile), journal.toJson(), 0644);
}

base::Result<SessionJournal> LoadSessionJournal(const std::string& projectDir) {
  auto text = base::ReadFile(base::JoinPath(projectDir, project::kSessionJournalFile));
  if (!text.ok()) return {SessionJournal{}, text.error()};
  return base::DecodeRecord<SessionJournal>(*text);
}

void RemoveSessionJournal(const std::string& projectDir) {
  base::RemoveFile(base::JoinPath(projectDir, project::kSessionJournalFile));
}

bool IsAbandoned(const SessionJournal& journal, int64_t nowSeconds, int64_t staleSeconds) {
  if (nowSeconds - journal.updated_at >= staleSeconds) return true;
  if (journal.pid <= 0) return true;
  if (journal.pid == ::getpid()) return false;
  return ::kill(journal.pid, 0) != 0 && errno == ESRCH;
}

}  // namespace korvel::recorder
