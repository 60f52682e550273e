// Answers a hostile or broken cloud could send: far too long, or from a tenant
// address that would carry the token in clear. Checked against real loopback
// peers, with the memory the process needed to refuse them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "api/client.h"
#include "base/files.h"
#include "support/memory_measure.h"
#include "support/page_server.h"
#include "support/test_support.h"

namespace korvel::api {
namespace {

// Loopback PageServers play the faulty cloud and the tests look at the client's error, the files
// it left and what reached the peer. serveHuge streams oversized JSON to the account and speech
// calls, while peakResidentMB reads the high-water mark of the whole process, peer included. That
// mark does not fall when memory is freed, so one bound at the end covers all four refusals before
// it. The other tests try a single clip just over its limit and addresses that must be refused
// before a request goes out.
const base::Context kCtx = base::Context::Background();

using korvel::testing::kMemoryIsMeasurable;
constexpr size_t kHugeAnswer = 200u << 20;

// The most resident memory this process has had, in MB.
double peakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    long kb = 0;
    // Only the VmHWM line makes sscanf return 1; the value is in kB, so 204800 gives 200 MB.
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) return static_cast<double>(kb) / 1024.0;
  }
  // Reached when /proc cannot be read or has no such line; the caller's check for a positive peak
  // then fails.
  return -1;
}

// Serves `bytes` of a JSON text that never ends its string, streamed in
// chunks so the peer itself holds almost nothing; with or without a length.
void serveHuge(testing::PageServer& server, const std::string& path, bool withLength) {
  auto provide = [](size_t offset, httplib::DataSink& sink) {
    static const std::string chunk(1 << 20, 'a');
    // The opening is exactly 14 bytes, so the next call comes with offset 14.
    if (offset == 0) return sink.write("{\"user_name\":\"", 14);
    // Cuts the last chunk so the total matches the announced length: after 14 bytes and 199 full
    // chunks, 1048562 bytes remain.
    size_t n = std::min(chunk.size(), kHugeAnswer - offset);
    return n == 0 ? (sink.done(), true) : sink.write(chunk.data(), n);
  };
  // Captures by copy, because the server calls the handler long after serveHuge has returned and
  // its locals are gone.
  auto handler = [=](const httplib::Request&, httplib::Response& res) {
    // With a length the client can refuse on the header alone; a chunked answer shows its size
    // only as the bytes are counted.
    if (withLength) {
      res.set_content_provider(kHugeAnswer, "application/json",
                               [=](size_t offset, size_t, httplib::DataSink& sink) { return provide(offset, sink); });
    } else {
      res.set_chunked_content_provider("application/json",
                                       [=](size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
    }
  };
  server.Get(path, handler);
  server.Post(path, handler);
}

TEST(HostileAnswers, A200MBAnswerIsRefusedWithoutTakingTheMemory) {
  testing::PageServer peer;
  serveHuge(peer, "/api/studio/me", true);
  serveHuge(peer, "/chunked/api/studio/me", false);
  serveHuge(peer, "/api/studio/tts", true);
  serveHuge(peer, "/chunked/api/studio/tts", false);
  testing::TempDir dir;

  Client client;
  client.Configure(peer.url(""), "token");
  auto me = client.GetMe(kCtx);
  ASSERT_FALSE(me.ok());
  EXPECT_NE(me.error().text().find("la respuesta del servidor supera el límite de 32 MB"), std::string::npos)
      << me.error().text();

  RecordProperty("peak_after_json_mb", std::to_string(peakResidentMB()));  // 200 MB answers refused at 32 MB
  Client chunked;
  chunked.Configure(peer.url("/chunked"), "token");
  auto cut = chunked.GetMe(kCtx);
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error().text().find("supera el límite de 32 MB"), std::string::npos) << cut.error().text();

  RecordProperty("peak_after_chunked_mb", std::to_string(peakResidentMB()));
  auto speech = client.GenerateTTSToDir(kCtx, dir.file("audio"), "v", "", {{1, "Hola"}});
  ASSERT_FALSE(speech.ok());
  EXPECT_NE(speech.error().text().find("supera el límite de 96 MB"), std::string::npos) << speech.error().text();
  // The refusal has to come before the output folder is created, not just before a clip is
  // written.
  EXPECT_FALSE(base::PathExists(dir.file("audio")));
  auto chunkedSpeech = chunked.GenerateTTSToDir(kCtx, dir.file("audio"), "v", "", {{1, "Hola"}});
  EXPECT_NE(chunkedSpeech.error().text().find("supera el límite de 96 MB"), std::string::npos)
      << chunkedSpeech.error().text();

  const double peak = peakResidentMB();
  RecordProperty("peak_resident_mb", std::to_string(peak));
  EXPECT_GT(peak, 0);
  if (kMemoryIsMeasurable) {
    EXPECT_LT(peak, 300) << "peak resident memory in MB";
  }
}

TEST(HostileAnswers, AVoiceClipOverItsLimitIsRefusedAndNotWritten) {
  testing::PageServer peer;
  // Four base64 characters carry three bytes. For a limit of 32 MB (33554432 bytes) this decodes
  // to 33557502, which is 3070 too many. The text itself is about 43 MB, under the 96 MB allowed
  // for a speech answer, so it is the clip limit that trips.
  const std::string clip((kMaxClipBytes / 3 + 1024) * 4, 'A');  // decodes to just over the limit
  const std::string small = "UklGRg==";
  peer.Post("/api/studio/tts", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"tokens_used":1,"clips":[{"id":1,"format":"wav","audio_base64":")" + small +
                        R"("},{"id":2,"format":"wav","audio_base64":")" + clip + R"("}]})",
                    "application/json");
  });
  testing::TempDir dir;
  Client client;
  client.Configure(peer.url(""), "token");
  auto speech = client.GenerateTTSToDir(kCtx, dir.path(), "v", "", {{1, "Hola"}, {2, "Adiós"}});
  ASSERT_FALSE(speech.ok());
  EXPECT_EQ(speech.error().text(), "audio inválido en segmento 2: el clip supera el límite de 32 MB");
  // Clips are written one by one, so the first file stays on disk when the second is refused.
  EXPECT_TRUE(base::PathExists(dir.file("seg_001.wav")));
  EXPECT_FALSE(base::PathExists(dir.file("seg_002.wav")));
}

TEST(HostileAnswers, ATenantInClearOutsideThisMachineIsRefusedBeforeSending) {
  testing::PageServer peer;  // counts what reaches it: only the call to this machine below
  int calls = 0;
  peer.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++calls;
    res.set_content("{}", "application/json");
  });
  // Uses the peer's own port to show that the host decides: the same port is accepted below under
  // the loopback address.
  const std::string foreign = "http://korvel-dev.example:" + std::to_string(peer.port());
  Client client;
  client.Configure(foreign, "token");
  auto me = client.GetMe(kCtx);
  ASSERT_FALSE(me.ok());
  EXPECT_EQ(me.error().text(), "la dirección " + foreign +
                                   "/api/studio/me no es segura: la conexión con KORVEL Cloud va siempre por HTTPS "
                                   "(http:// solo se admite para la nube de desarrollo en este equipo)");
  // A private network address counts as outside this machine too.
  auto login = client.Login(kCtx, "http://10.1.2.3", "a@b.c", "secreto");
  ASSERT_FALSE(login.ok());
  EXPECT_NE(login.error().text().find("no es segura"), std::string::npos) << login.error().text();
  auto code = client.LoginWithCode(kCtx, "http://cloud.korvel.app", "1234");
  EXPECT_NE(code.error().text().find("no es segura"), std::string::npos) << code.error().text();

  // The development cloud on this machine is still reachable in clear.
  Client local;
  local.Configure(peer.url(""), "token");
  EXPECT_TRUE(local.DecideAgentStep(kCtx, {}).ok());
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace korvel::api
