// The cloud client against the development cloud on loopback: the wire format,
// the error texts of failed answers, uploads, speech files and cancellation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "api/client.h"
#include "base/files.h"
#include "base/text.h"
#include "support/cloud_dev_controls.h"
#include "support/cloud_dev_server.h"
#include "support/test_support.h"

namespace korvel::api {
namespace {

using base::Json;
using testing::CloudDevFault;
using testing::CloudDevRequests;
using testing::CloudDevServer;

// For calls that nothing should cut short; the cancellation test derives its own contexts from it.
const base::Context kCtx = base::Context::Background();

// The requests the server saw for one path.
std::vector<Json> requestsTo(const std::string& url, const std::string& path) {
  // Keeps the order of the server's list, which the tests rely on when they take seen[1] or back()
  // as the later call.
  std::vector<Json> out;
  for (const auto& r : CloudDevRequests(url)) {
    if (r["path"] == path) out.push_back(r);
  }
  return out;
}

// Keeps order and duplicates, so one comparison with a list checks which parts were sent, that
// there are no others, and their sequence.
std::vector<std::string> partNames(const Json& request) {
  std::vector<std::string> names;
  for (const auto& p : request["parts"]) names.push_back(p["name"].get<std::string>());
  return names;
}

// The result points into `request`, which must outlive it; null when no part has that name. Tests
// that keep a reference therefore store the request in a variable first.
const Json* findPart(const Json& request, const std::string& name) {
  for (const auto& p : request["parts"]) {
    if (p["name"] == name) return &p;
  }
  return nullptr;
}

// Gives each test its own development cloud, a client already paired with it and a temporary
// folder. The server is declared before the client, so it is destroyed after it.
class CloudClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    // Pairs by code rather than by password, so the log of the login path belongs to the login
    // test alone.
    auto login = client_.LoginWithCode(kCtx, server_.url(), CloudDevServer::kPairingCode);
    ASSERT_TRUE(login.ok()) << login.error().text();
    token_ = login->access_token;
    client_.Configure(server_.url(), token_);
    // Forgets the pairing request just made. Tests that expect an empty log or an exact number of
    // requests depend on this being the last step.
    testing::CloudDevCall(server_.url(), "DELETE", "/dev/requests");
  }
  CloudDevServer server_;
  Client client_;
  std::string token_;
  testing::TempDir dir_;
};

// requestsTo compares paths exactly, so a slash left over from the address would show up as no
// request found. The token's spaces are checked through the Authorization header.
TEST_F(CloudClientTest, ConfigureTrimsSpacesAndTrailingSlashes) {
  client_.Configure("  " + server_.url() + "///  ", "  " + token_ + "  ");
  auto me = client_.GetMe(kCtx);
  ASSERT_TRUE(me.ok()) << me.error().text();
  auto seen = requestsTo(server_.url(), "/api/studio/me");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"], "GET");
  EXPECT_EQ(seen[0]["headers"]["Authorization"], "Bearer " + token_);
  EXPECT_EQ(seen[0]["headers"]["Accept"], "application/json");
  // A GET has no body, so it must not announce a content type.
  EXPECT_FALSE(seen[0]["headers"].contains("Content-Type"));
}

// The voices are compared as an ordered list, and the logo is fetched for real with the client's
// own HTTP object, which proves that the address in the brand kit can be used as it stands.
TEST_F(CloudClientTest, AccountCarriesVoicesSocialAccountsAndAServedLogo) {
  auto me = client_.GetMe(kCtx);
  ASSERT_TRUE(me.ok()) << me.error().text();
  std::vector<std::string> voices;
  for (const auto& v : me->voices) {
    voices.push_back(v.id);
    EXPECT_FALSE(v.label.empty());
  }
  EXPECT_EQ(voices, (std::vector<std::string>{"Aoede", "Puck", "Charon", "Kore"}));
  EXPECT_EQ(me->social_accounts.size(), 2u);
  ASSERT_TRUE(me->brand_kit.has_value());
  HttpRequest logo;
  logo.url = me->brand_kit->logo_url;
  auto png = client_.http().Do(kCtx, logo);
  ASSERT_TRUE(png.ok()) << png.error().text();
  EXPECT_EQ(png->status, 200);
  EXPECT_EQ(png->Header("content-type"), "image/png");
  // The eight bytes of the PNG signature. None of them is zero, so a plain string literal can hold
  // them all.
  EXPECT_EQ(png->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// A `message` in the answer wins over the general texts, even for a 504, and is trimmed. Without
// one, the text depends on the status and on whether the body is JSON, HTML or empty.
TEST_F(CloudClientTest, FailedAnswersBecomeTheUsersErrorTexts) {
  // Longer than the error text may quote: of the 1000 letters, 220 remain, followed by three dots.
  const std::string thousand(1000, 'e');
  // Here `detail` is a list and not a text, so the body is shown as it came, behind the status.
  const std::string list_detail = R"j({"detail":[{"loc":["body","segments"],"msg":"field required"}]})j";
  const struct {
    int status;
    std::string body;
    std::string want;
  } cases[] = {
      {401, R"j({"message":"  sesión vencida, vuelve a entrar  "})j", "sesión vencida, vuelve a entrar"},
      {504, "{}", "el servidor tardó demasiado en responder (tiempo de espera 504). Intenta nuevamente."},
      {504, "<html><h1>504 Gateway Time-out</h1></html>",
       "el servidor tardó demasiado en responder (504). Intenta nuevamente."},
      {504, R"j({"message":"la cola de análisis está llena"})j", "la cola de análisis está llena"},
      {500, thousand, "error del servidor (500): " + std::string(220, 'e') + "..."},
      {502, "", "el servidor respondió con error HTTP 502"},
      {422, list_detail, "error del servidor (422): " + list_detail},
  };
  for (const auto& c : cases) {
    // The GetMe that follows must use this fault up, because the call after the loop has to reach
    // the server's own check on the same path.
    CloudDevFault(server_.url(), "/api/studio/me", c.status, c.body);
    auto me = client_.GetMe(kCtx);
    EXPECT_EQ(me.error().text(), c.want) << c.status << " " << c.body.substr(0, 40);
  }
  // The bearer check of the server itself.
  client_.Configure(server_.url(), "no-es-un-token");
  EXPECT_EQ(client_.GetMe(kCtx).error().text(), "sesión inválida o vencida: vuelve a conectar tu cuenta");
}

// The fixture's client already holds a token, so the missing Authorization header shows that a
// login leaves it out on purpose and not for want of one.
TEST_F(CloudClientTest, LoginSendsTheDeviceAndTheTypedCredentialsWithoutAuthorization) {
  auto bad = client_.Login(kCtx, server_.url(), CloudDevServer::kEmail, "wrong");
  EXPECT_EQ(bad.error().text(), "correo o contraseña incorrectos");
  auto good = client_.Login(kCtx, " " + server_.url() + "/ ", CloudDevServer::kEmail, CloudDevServer::kPassword);
  ASSERT_TRUE(good.ok()) << good.error().text();
  EXPECT_FALSE(good->access_token.empty());
  EXPECT_EQ(good->tenant_url, server_.url());

  auto seen = requestsTo(server_.url(), "/api/studio/auth/login");
  // One entry for the refused password and one for the accepted one, in that order; the checks
  // below read the second.
  ASSERT_EQ(seen.size(), 2u);
  // Comparing the whole body as text also catches a field that was added or left out.
  EXPECT_EQ(base::DumpJsonCompact(seen[1]["body"]),
            R"j({"device_name":"KORVEL Studio (Linux)","email":"demo@korvel.dev","password":"demo1234"})j");
  EXPECT_EQ(seen[1]["headers"]["Content-Type"], "application/json");
  EXPECT_FALSE(seen[1]["headers"].contains("Authorization"));
}

// The canned answer accepts any code, so the test can send one padded with spaces and see in the
// log that it was trimmed.
TEST_F(CloudClientTest, LoginAnswerWithoutTenantURLCarriesTheAddressUsed) {
  CloudDevFault(server_.url(), "/api/studio/auth/code", 200, R"j({"tenant_name":"Acme","access_token":"t1"})j");
  auto r = client_.LoginWithCode(kCtx, server_.url() + "//", "  KRV-X  ");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // The two slashes added to the address are gone from the tenant's address as well.
  EXPECT_EQ(r->tenant_url, server_.url());
  EXPECT_EQ(r->tenant_name, "Acme");
  auto seen = requestsTo(server_.url(), "/api/studio/auth/code");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(base::DumpJsonCompact(seen[0]["body"]), R"j({"device_name":"KORVEL Studio (Linux)","code":"KRV-X"})j");

  // Without a server address the default endpoint is used, and named as the tenant.
  Client fresh;
  // This client was never configured, so the default endpoint is the only address it can use; an
  // address of spaces counts as none.
  fresh.SetDefaultEndpoint(server_.url());
  CloudDevFault(server_.url(), "/api/studio/auth/code", 200, R"j({"access_token":"t2"})j");
  auto d = fresh.LoginWithCode(kCtx, "   ", CloudDevServer::kPairingCode);
  ASSERT_TRUE(d.ok()) << d.error().text();
  EXPECT_EQ(d->tenant_url, server_.url());
  // The faults on this path are used up by now, so this refusal is the server's own.
  EXPECT_EQ(client_.LoginWithCode(kCtx, server_.url(), "nope").error().text(),
            "código de vinculación inválido o vencido");
}

// The code is trimmed before it is checked, and the error comes without a request. The empty log
// is proof only because SetUp cleared it.
TEST_F(CloudClientTest, PairingCodeOfSpacesSendsNothing) {
  auto r = client_.LoginWithCode(kCtx, server_.url(), "   ");
  EXPECT_EQ(r.error().text(), "ingresa el código seguro generado en tu base de datos de KORVEL Cloud");
  EXPECT_TRUE(CloudDevRequests(server_.url()).empty());
}

TEST_F(CloudClientTest, LoginToAServerThatIsNotThereSaysWhatToDoAndLogsTheAddress) {
  // A port that was free a moment ago: nothing listens there.
  std::string gone;
  {
    // Leaving the block destroys this server, while `gone` keeps its well-formed address.
    CloudDevServer other;
    ASSERT_TRUE(other.ok());
    gone = other.url();
  }
  auto r = client_.LoginWithCode(kCtx, gone, CloudDevServer::kPairingCode);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::StartsWith(r.error().text(), "no se pudo conectar con KORVEL Cloud: el servidor no responde: "))
      << r.error().text();
  // The address stays out of the text the user sees; the detail carries it in full, with the path,
  // for the log.
  EXPECT_EQ(r.error().text().find(gone), std::string::npos) << r.error().text();
  EXPECT_NE(r.error().detail().find(gone + "/api/studio/auth/code"), std::string::npos) << r.error().detail();
}

TEST_F(CloudClientTest, AnalysisPartsInOrderWithAndWithoutTheClickLog) {
  testing::WriteFile(dir_.file("proxy ai.mp4"), "not really a video");
  AnalyzeRequest req;
  req.proxy_video_path = dir_.file("proxy ai.mp4");
  req.duration_sec = 12.346;
  // An empty path and a path to a file that does not exist are treated alike: the analysis goes
  // ahead without the events_json part.
  for (const std::string& events : {std::string(), dir_.file("missing/events.json")}) {
    req.events_json_path = events;
    auto script = client_.AnalyzeVideo(kCtx, req);
    ASSERT_TRUE(script.ok()) << script.error().text();
    EXPECT_FALSE(script->segments.empty());
  }
  auto seen = requestsTo(server_.url(), "/api/studio/analyze");
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& r : seen) {
    EXPECT_EQ(partNames(r),
              (std::vector<std::string>{"proxy_video", "language", "tone", "context_hint", "duration_sec"}));
    EXPECT_TRUE(base::StartsWith(r["headers"]["Content-Type"].get<std::string>(), "multipart/form-data; boundary="));
    EXPECT_EQ(r["headers"]["Authorization"], "Bearer " + token_);
    const Json& proxy = *findPart(r, "proxy_video");
    EXPECT_EQ(proxy["filename"], "proxy ai.mp4");
    EXPECT_EQ(proxy["content_type"], "application/octet-stream");
    // The length in bytes of the text written to the proxy above.
    EXPECT_EQ(proxy["size"], 18);
    // Unset texts are still sent, as empty parts without a content type, so the list of parts
    // stays the same.
    for (const char* empty : {"language", "tone", "context_hint"}) {
      EXPECT_EQ((*findPart(r, empty))["text"], "") << empty;
      EXPECT_EQ((*findPart(r, empty))["content_type"], "") << empty;
    }
    // The duration is written with two decimals: 12.346 becomes 12.35.
    EXPECT_EQ((*findPart(r, "duration_sec"))["text"], "12.35");
  }

  // A duration of zero means unknown length to the request: the part is left out and not sent as
  // 0.00.
  req.duration_sec = 0;
  req.language = "en";
  ASSERT_TRUE(client_.AnalyzeVideo(kCtx, req).ok());
  // back() is the call just made, since the log still holds the two from the loop.
  auto last = requestsTo(server_.url(), "/api/studio/analyze").back();
  EXPECT_EQ(partNames(last), (std::vector<std::string>{"proxy_video", "language", "tone", "context_hint"}));
  EXPECT_EQ((*findPart(last, "language"))["text"], "en");

  // An existing click log goes right after the proxy, as a file part of its own name.
  const std::string log = R"j({"screen_width":1280,"screen_height":720,"fps":30,"events":[]})j";
  testing::WriteFile(dir_.file("project/events.json"), log);
  req.events_json_path = dir_.file("project/events.json");
  req.tone = "didactico";
  req.context_hint = "alta de clientes";
  ASSERT_TRUE(client_.AnalyzeVideo(kCtx, req).ok());
  auto withLog = requestsTo(server_.url(), "/api/studio/analyze").back();
  EXPECT_EQ(partNames(withLog),
            (std::vector<std::string>{"proxy_video", "events_json", "language", "tone", "context_hint"}));
  const Json& events = *findPart(withLog, "events_json");
  EXPECT_EQ(events["filename"], "events.json");
  EXPECT_EQ(events["content_type"], "application/octet-stream");
  EXPECT_EQ(events["size"], log.size());
  EXPECT_EQ((*findPart(withLog, "tone"))["text"], "didactico");
  EXPECT_EQ((*findPart(withLog, "context_hint"))["text"], "alta de clientes");
}

// A video that cannot be read is an error, unlike a missing click log, which is skipped. The empty
// log shows that the files are opened before anything goes out.
TEST_F(CloudClientTest, UnreadableUploadFilesFailBeforeSending) {
  AnalyzeRequest req;
  req.proxy_video_path = dir_.file("no-proxy.mp4");
  auto a = client_.AnalyzeVideo(kCtx, req);
  ASSERT_FALSE(a.ok());
  EXPECT_NE(a.error().text().find("no-proxy.mp4"), std::string::npos);
  PublishRequest pub;
  pub.video_path = dir_.file("no-final.mp4");
  EXPECT_FALSE(client_.PublishVideo(kCtx, pub).ok());
  EXPECT_TRUE(CloudDevRequests(server_.url()).empty());
}

// Ids are padded to three digits and longer ones are kept whole: 5 gives seg_005 and 1234 gives
// seg_1234. An empty format falls back to wav.
TEST_F(CloudClientTest, ClipsAreWrittenByIdAndFormatWithLocalPaths) {
  CloudDevFault(server_.url(), "/api/studio/tts", 200,
                R"j({"tokens_used":9,"clips":[)j"
                R"j({"id":5,"duration_sec":1.5,"format":"mp3","audio_base64":"aGVsbG8="},)j"
                R"j({"id":1234,"duration_sec":2,"format":"","audio_base64":"d29ybGQ="}]})j");
  std::string target = dir_.file("dub/es/audio");
  testing::WriteFile(base::JoinPath(target, "seg_005.mp3"), "an older take");  // replaced, not kept
  // Writes straight into the given folder, whereas GenerateTTS puts its clips in an `audio` folder
  // below it.
  auto r = client_.GenerateTTSToDir(kCtx, target, "Kore", "calido", {{5, "uno"}, {1234, "dos"}});
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(r->tokens_used, 9);
  ASSERT_EQ(r->clips.size(), 2u);
  EXPECT_EQ(r->clips[0].local_path, base::JoinPath(target, "seg_005.mp3"));
  EXPECT_EQ(r->clips[1].local_path, base::JoinPath(target, "seg_1234.wav"));
  EXPECT_EQ(testing::ReadFileOrEmpty(r->clips[0].local_path), "hello");
  EXPECT_EQ(testing::ReadFileOrEmpty(r->clips[1].local_path), "world");
  for (const auto& c : r->clips) {
    // Once a clip is on disk the result carries only its path, not a second copy of the sound.
    EXPECT_TRUE(c.audio_base64.empty());
    struct stat st {};
    ASSERT_EQ(::stat(c.local_path.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
  }
}

// Clips are handled one by one in the answer's order, so a bad one ends the call but does not undo
// those already written: clip 1 stays, clip 7 leaves no file.
TEST_F(CloudClientTest, InvalidClipAudioStopsAfterTheClipsBeforeIt) {
  CloudDevFault(server_.url(), "/api/studio/tts", 200,
                R"j({"clips":[{"id":1,"format":"wav","audio_base64":"b2s="},{"id":7,"audio_base64":"!!no base64"}]})j");
  auto r = client_.GenerateTTS(kCtx, dir_.path(), "Puck", "", {{1, "a"}, {7, "b"}});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::StartsWith(r.error().text(), "audio inválido en segmento 7: ")) << r.error().text();
  EXPECT_EQ(testing::ReadFileOrEmpty(dir_.file("audio/seg_001.wav")), "ok");
  EXPECT_FALSE(base::PathExists(dir_.file("audio/seg_007.wav")));

  // A format is an extension, never a path out of the folder.
  CloudDevFault(server_.url(), "/api/studio/tts", 200,
                R"j({"clips":[{"id":2,"format":"/../../evil","audio_base64":"b2s="}]})j");
  EXPECT_FALSE(client_.GenerateTTS(kCtx, dir_.path(), "Puck", "", {{2, "a"}}).ok());
  // Only the file of the first call is listed, so the refused format left nothing in the folder.
  EXPECT_EQ(base::ListDir(dir_.file("audio")), (std::vector<std::string>{"seg_001.wav"}));
}

TEST_F(CloudClientTest, SpeechIsRealMonoWavAt24kHz) {
  // The second narration is empty on purpose: it still has to come back as a clip of audible
  // length, so that every segment has its file.
  auto r = client_.GenerateTTS(kCtx, dir_.path(), "Aoede", "", {{1, "Abre el menú principal"}, {2, ""}});
  ASSERT_TRUE(r.ok()) << r.error().text();
  ASSERT_EQ(r->clips.size(), 2u);
  for (const auto& c : r->clips) {
    std::string wav = testing::ReadFileOrEmpty(c.local_path);
    // 44 bytes is the size of a plain WAV header; a file no longer than that would hold no sound.
    ASSERT_GT(wav.size(), 44u) << c.local_path;
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav[22], 1);  // one channel
    // The rate is stored from byte 24 with the low byte first. The casts matter: 24000 has the low
    // byte 0xC0, which a signed char would turn negative and so spoil the other bits.
    uint32_t rate = static_cast<unsigned char>(wav[24]) | static_cast<unsigned char>(wav[25]) << 8 |
                    static_cast<unsigned char>(wav[26]) << 16;
    EXPECT_EQ(rate, 24000u);
    // One channel of two-byte samples makes 48000 bytes a second, so 72000 bytes after the header
    // are 1.5 s.
    double seconds = static_cast<double>(wav.size() - 44) / (24000 * 2);
    EXPECT_NEAR(c.duration_sec, seconds, 0.01) << c.id;
    EXPECT_GT(c.duration_sec, 0.2);
  }
  EXPECT_EQ(r->clips[0].local_path, dir_.file("audio/seg_001.wav"));
  auto seen = requestsTo(server_.url(), "/api/studio/tts");
  // Both segments travel in a single request.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(base::DumpJsonCompact(seen[0]["body"]),
            R"j({"voice_id":"Aoede","style":"","segments":[{"id":1,"narration":"Abre el menú principal"},)j"
            R"j({"id":2,"narration":""}]})j");
  EXPECT_EQ(seen[0]["headers"]["Content-Type"], "application/json");
}

TEST_F(CloudClientTest, PublicationMetadataKeepsTheLocalPathAndTheUploadArrivesWhole) {
  std::string video = dir_.file("mi carpeta/tutorial final.mp4");
  std::string bytes;
  // The pattern repeats every 251 bytes, a prime, so it does not line up with buffers of a power
  // of two and a lost or swapped block shows. It also holds zero bytes and line breaks, which an
  // upload treated as text would damage.
  for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 31 % 251));
  testing::WriteFile(video, bytes);
  PublishRequest req;
  req.video_path = video;
  req.title = "Cómo facturar";
  req.tags = {"facturas"};
  req.channel_account_ids = {101};
  req.mode = "now";
  auto r = client_.PublishVideo(kCtx, req);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_GT(r->asset_id, 0);
  EXPECT_GT(r->social_post_id, 0);

  auto seen = requestsTo(server_.url(), "/api/studio/publish");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(partNames(seen[0]), (std::vector<std::string>{"video", "metadata"}));
  // Only the last part of the path becomes the file name, with its space kept.
  EXPECT_EQ((*findPart(seen[0], "video"))["filename"], "tutorial final.mp4");
  EXPECT_EQ((*findPart(seen[0], "metadata"))["text"], base::DumpJsonCompact(req.toJson()));
  auto stored = testing::CloudDevCall(server_.url(), "GET", "/dev/uploads/" + std::to_string(r->asset_id));
  // A plain truth check with the size as its message, because EXPECT_EQ would print both
  // 300000-byte strings on failure.
  EXPECT_TRUE(stored.body == bytes) << "stored " << stored.body.size() << " bytes";
}

TEST_F(CloudClientTest, JsonCallsSendTheRecordAndDecodeTheAnswer) {
  AgentStepRequest step;
  step.goal = "Hacer login y crear una factura";
  step.url = "http://127.0.0.1/app";
  step.step_number = 1;
  step.max_steps = 15;
  step.language = "es";
  step.tone = "didactico";
  AgentElement button;
  button.id = 4;
  button.tag = "button";
  button.text = "Nueva factura";
  // The only element on offer, so a click has to name id 4.
  step.elements = {button};
  auto ask = client_.DecideAgentStep(kCtx, step);
  ASSERT_TRUE(ask.ok()) << ask.error().text();
  EXPECT_EQ(ask->action, "ask_user");
  // The same step is sent again and gets another answer: the development cloud asks first and
  // clicks next, so the order of these two calls matters.
  auto click = client_.DecideAgentStep(kCtx, step);
  ASSERT_TRUE(click.ok());
  EXPECT_EQ(click->action, "click");
  EXPECT_EQ(click->element_id, 4);
  auto seen = requestsTo(server_.url(), "/api/studio/agent/step");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(base::DumpJsonCompact(seen[0]["body"]), base::DumpJsonCompact(step.toJson()));
  EXPECT_EQ(seen[0]["headers"]["Content-Type"], "application/json");

  DubTranslateRequest dub;
  dub.source_language = "es";
  dub.target_language = "pt";
  dub.preserve_timing = true;
  dub.title = "Facturas";
  DubTranslateSegmentInput seg;
  seg.id = 3;
  seg.narration = "Abre el menú";
  dub.segments = {seg};
  auto t = client_.TranslateScript(kCtx, dub);
  ASSERT_TRUE(t.ok()) << t.error().text();
  ASSERT_EQ(t->segments.size(), 1u);
  EXPECT_EQ(t->segments[0].id, 3);
  // The development cloud marks its translation with the target language, which shows that both
  // the language and the narration arrived.
  EXPECT_EQ(t->segments[0].narration, "[pt] Abre el menú");

  EduGuideRequest guide;
  guide.title = "Facturas";
  guide.language = "es";
  guide.question_count = 4;
  ScriptSegment s;
  s.id = 1;
  s.caption = "Abrir menú";
  guide.segments = {s};
  auto g = client_.GenerateEduGuide(kCtx, guide);
  ASSERT_TRUE(g.ok()) << g.error().text();
  // One step for the one segment, and below as many quiz questions as question_count asked for.
  EXPECT_EQ(g->steps.size(), 1u);
  EXPECT_EQ(g->quiz.size(), 4u);
}

// A failed decode returns an error and still keeps the fields read so far, so `me->` is used here
// although ok() is false. The name was read; the balance is text where a number belongs.
TEST_F(CloudClientTest, UndecodableSuccessIsTheDecodersErrorWithWhatWasRead) {
  CloudDevFault(server_.url(), "/api/studio/me", 200, R"j({"user_name":"Ana","tokens_balance":"mucho"})j");
  auto me = client_.GetMe(kCtx);
  EXPECT_FALSE(me.ok());
  EXPECT_EQ(me->user_name, "Ana");
  CloudDevFault(server_.url(), "/api/studio/me", 200, "<html>");
  EXPECT_FALSE(client_.GetMe(kCtx).ok());
}

TEST_F(CloudClientTest, CancelledContextEndsAStalledRequestAtOnce) {
  // The stall is far longer than the 10 s allowed below, so the test cannot pass by waiting it
  // out.
  CloudDevFault(server_.url(), "/api/studio/me", 0, "", 1, 30000);
  auto [ctx, cancel] = base::Context::WithCancel(kCtx);
  // The capture makes the thread's own copy under the same name, since a structured binding cannot
  // be captured directly before C++20.
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel();
  });
  auto started = base::Clock::now();
  auto me = client_.GetMe(ctx);
  auto took = base::Clock::now() - started;
  // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
  // still joinable ends the process.
  canceller.join();
  ASSERT_FALSE(me.ok());
  EXPECT_TRUE(me.error().isCanceled()) << me.error().text();
  EXPECT_EQ(me.error().text(), "cancelado");
  EXPECT_LT(took, std::chrono::seconds(10));

  // A caller's deadline applies as well as the client's limit.
  CloudDevFault(server_.url(), "/api/studio/me", 0, "", 1, 30000);
  auto [short_ctx, short_cancel] = base::Context::WithTimeout(kCtx, std::chrono::milliseconds(300));
  auto late = client_.GetMe(short_ctx);
  short_cancel();
  // Running out of time is told apart from being cancelled, although both come through the
  // context.
  EXPECT_TRUE(late.error().isDeadline()) << late.error().text();
}

TEST_F(CloudClientTest, TheRequestLimitIsASettingTheTestCanShorten) {
  auto http = std::make_shared<HttpClient>(kCloudRequestLimit);
  // The normal limit is three minutes, too long to wait for in a test; the next line cuts it to
  // 0.4 s, the figure the error text must name.
  EXPECT_EQ(http->Timeout(), std::chrono::milliseconds(180000));
  http->SetTimeout(std::chrono::milliseconds(400));
  Client quick(http);
  // A new client knows neither the address nor the token that SetUp gave to the fixture's.
  quick.Configure(server_.url(), token_);
  CloudDevFault(server_.url(), "/api/studio/me", 0, "", 1, 30000);
  auto started = base::Clock::now();
  auto me = quick.GetMe(kCtx);
  ASSERT_FALSE(me.ok());
  EXPECT_LT(base::Clock::now() - started, std::chrono::seconds(10));
  // The client's own limit is not the caller's context ending, so it must not look like a
  // cancellation or a deadline.
  EXPECT_FALSE(me.error().isContextEnd());
  EXPECT_NE(me.error().text().find("el servidor no respondió dentro del límite de 0.4 s"), std::string::npos) << me.error().text();
  // The same client answers normally afterwards. A server kept busy past the
  // limit may not have taken up the stall yet: it must not hold this call.
  testing::CloudDevCall(server_.url(), "DELETE", "/dev/faults");
  EXPECT_TRUE(quick.GetMe(kCtx).ok());
}

TEST_F(CloudClientTest, ManyCallsAtOnceShareTheClient) {
  std::vector<std::thread> threads;
  // Atomic because all eight threads add to it; each successful call counts as 1.
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) good += client_.GetMe(kCtx).ok();
    });
  }
  for (auto& t : threads) t.join();
  // Eight threads with five calls each: a single failed call brings the sum below 40. It is read
  // after the joins, when no thread can still add.
  EXPECT_EQ(good.load(), 40);
}

}  // namespace
}  // namespace korvel::api
