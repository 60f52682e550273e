// Voices for a French dub from the development cloud's speech service.
#include <thread>

#include "base/files.h"
#include "base/timefmt.h"
#include "dub_fixture.h"
#include "dubbing/texts.h"
#include "media/wav.h"
#include "project/dub_folders.h"
#include "support/cloud_dev_controls.h"

namespace korvel::dubbing::testing {
namespace {

// Runs GenerateVoices on a French dub whose script is saved to disk before each test, then
// compares the returned dub with what LoadDub reads back. Faults queued on the speech route make
// chosen requests fail or come back without a clip, and some are queued from inside the progress
// callback so that they hit a chosen step. Together the cases pin down what survives a run that
// stops halfway: finished clips, the chosen voice and the token count.
constexpr const char* kTTS = "/api/studio/tts";

class VoicesTest : public DubCloudTest {
 protected:
  // The base SetUp has to run first, because saving the dub needs its service and project. The
  // stored voice "Puck" differs from the expected "Kore" so that a test can tell which of the two
  // was used.
  void SetUp() override {
    DubCloudTest::SetUp();
    DubProject dub;
    dub.project_dir = project();
    dub.target_language = "fr";
    dub.voice_id = "Puck";
    dub.segments.push_back({1, 0, 2, "", "", "Bonjour", "Salut", "", 0});
    dub.segments.push_back({2, 2, 4, "", "", "Ouvrez le menu", "Menu", "", 0});
    // The narration is two spaces rather than empty, so skipping this step takes a check for blank
    // text, not just for an empty string.
    dub.segments.push_back({3, 4, 6, "", "", "  ", "", "", 0});
    ASSERT_FALSE(service_->SaveDub(dub));
  }
  // Leaving segment_ids unset asks for every narrated step; a test narrows the run by filling it.
  GenerateVoicesRequest request() {
    GenerateVoicesRequest req;
    req.project_dir = project();
    req.target_language = "fr";
    req.voice_id = "AUTO";
    return req;
  }
};

TEST_F(VoicesTest, EachNarratedStepGetsARealClip) {
  auto dub = service_->GenerateVoices(base::Context::Background(), request(), recorder());
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->voice_id, "Kore");  // "AUTO" is the language default, not the stored "Puck"
  EXPECT_EQ(dub->voice_style, "Narration claire, fluide et professionnelle en français");
  for (int i : {0, 1}) {
    const auto& seg = dub->segments[i];
    EXPECT_EQ(seg.audio_path,
              base::JoinPath(project::dubAudioDir(project(), "fr"), fmt::sprintf("seg_%03d.wav", seg.id)));
    EXPECT_GT(media::MeasureWavDuration(seg.audio_path), 0.1);
    // The stored length is the measured one rounded to hundredths, so a clip of 1.234 s is kept as
    // 1.23.
    EXPECT_DOUBLE_EQ(seg.audio_dur_sec, base::RoundHundredths(media::MeasureWavDuration(seg.audio_path)));
  }
  EXPECT_EQ(dub->segments[2].audio_path, "");  // blank narration is not voiced
  EXPECT_GT(dub->tokens_used, 0);
  auto sent = requestsTo(kTTS);
  // One request goes out per narrated step, so three segments with one blank give two.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["body"]["voice_id"], "Kore");
  EXPECT_EQ(sent[1]["body"]["segments"][0]["narration"], "Ouvrez le menu");

  // One report comes before each clip and one closes the run. The "1 de 2" counts narrated steps,
  // not the dub's three segments.
  ASSERT_EQ(progress_.size(), 3u);
  EXPECT_EQ(progress_[0].detail, "Segmento 1 de 2 · voz Kore");
  EXPECT_EQ(progress_[1].percent, 47);
  EXPECT_EQ(progress_[2].title, "¡Voces en Francés listas!");
  EXPECT_EQ(progress_[2].detail, "2 clip(s) de audio sincronizados localmente");
  EXPECT_EQ(service_->LoadDub(project(), "fr")->voice_id, "Kore");
}

TEST_F(VoicesTest, AnAnswerWithoutTheStepsClipKeepsItsOldClipAndCountsTheTokens) {
  auto first = service_->GenerateVoices(base::Context::Background(), request());
  ASSERT_TRUE(first.ok()) << first.error().text();
  const std::string oldClip = first->segments[0].audio_path;
  const double oldLength = first->segments[0].audio_dur_sec;
  ASSERT_FALSE(oldClip.empty());

  // The status is 200 but the clip list is empty, so the request itself succeeds and its 7 tokens
  // are added to the dub's running total.
  korvel::testing::CloudDevFault(cloud(), kTTS, 200, R"({"clips":[],"tokens_used":7})");
  GenerateVoicesRequest again = request();
  // Asking for step 1 alone sends the queued answer to that step.
  again.segment_ids = {1};
  auto dub = service_->GenerateVoices(base::Context::Background(), again);
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  EXPECT_EQ(dub->segments[0].audio_path, oldClip);
  EXPECT_DOUBLE_EQ(dub->segments[0].audio_dur_sec, oldLength);
  EXPECT_EQ(dub->tokens_used, first->tokens_used + 7);
  EXPECT_EQ(service_->LoadDub(project(), "fr")->tokens_used, first->tokens_used + 7);
}

TEST_F(VoicesTest, ASecondStepFailingTwiceKeepsTheFirstClip) {
  // The fault is queued once the second clip is about to be requested.
  ProgressFunc progress = [this](const std::string&, const std::string& detail, int) {
    // Two failures are queued because a step is tried twice; with one, the retry would succeed and
    // the run would go on.
    if (detail.rfind("Segmento 2 de 2", 0) == 0) fault(kTTS, 500, 2);
  };
  auto dub = service_->GenerateVoices(base::Context::Background(), request(), progress);
  EXPECT_EQ(dub.error().text().rfind("error generando voz del segmento #2 (Francés): ", 0), 0u) << dub.error().text();
  // One request for step 1 plus two attempts at step 2.
  EXPECT_EQ(requestsTo(kTTS).size(), 3u);
  auto saved = service_->LoadDub(project(), "fr");
  ASSERT_TRUE(saved.ok());
  EXPECT_FALSE(saved->segments[0].audio_path.empty());
  EXPECT_TRUE(saved->segments[1].audio_path.empty());
  EXPECT_EQ(saved->voice_id, "Kore");
}

TEST_F(VoicesTest, AStopWhoseClipsCannotBeSavedSaysBoth) {
  // The second clip fails, and the dub's file can no longer be replaced (a
  // folder stands in its place).
  const std::string saved = project::dubScriptPath(project(), "fr");
  ProgressFunc progress = [&](const std::string&, const std::string& detail, int) {
    if (detail.rfind("Segmento 2 de 2", 0) != 0) return;
    fault(kTTS, 500, 2);
    // The file has to go before a folder can take its path, and the inner folder keeps that one
    // from being empty. A failed assertion here leaves only the callback, not the test.
    ASSERT_FALSE(base::RemoveFile(saved));
    ASSERT_FALSE(base::MkdirAll(base::JoinPath(saved, "blocked")));
  };
  auto dub = service_->GenerateVoices(base::Context::Background(), request(), progress);
  const std::string& text = dub.error().text();
  EXPECT_EQ(text.rfind("error generando voz del segmento #2 (Francés): ", 0), 0u) << text;
  EXPECT_NE(text.find("; las voces ya generadas no se pudieron guardar: "), std::string::npos) << text;
  EXPECT_FALSE(dub->segments[0].audio_path.empty());  // the answer still holds the first clip
}

TEST_F(VoicesTest, CancelledBeforeAClipOrDuringOne) {
  auto [ctx, cancel] = base::Context::WithCancel(base::Context::Background());
  cancel();
  auto before = service_->GenerateVoices(ctx, request());
  // The text is the bare cancellation message, without the step prefix that a cancel during a clip
  // gets.
  EXPECT_EQ(before.error().text(), kVoicesCanceled);
  EXPECT_EQ(service_->LoadDub(project(), "fr")->voice_id, "Kore");  // saved

  // Cancelled while the clip is being made: the retry fails too, and its error
  // (a cancellation) is wrapped in the step's message.
  fault(kTTS, 0, 1, 15000);
  auto [ctx2, cancel2] = base::Context::WithCancel(base::Context::Background());
  // Counted from the clip's start, so a slow start cannot turn this into a
  // cancel before the first clip.
  std::thread canceller;
  // The thread gets its own copy of the cancel function. The init-capture is needed because C++17
  // does not let a lambda capture a structured binding by name.
  ProgressFunc atClip = [&, c = cancel2](const std::string&, const std::string&, int) {
    // Later progress calls must not start a second thread: assigning to a std::thread that is
    // still joinable ends the program.
    if (canceller.joinable()) return;
    canceller = std::thread([c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      c();
    });
  };
  auto during = service_->GenerateVoices(ctx2, request(), atClip);
  // Joining a thread that was never started throws, so a run that reported no progress has to stop
  // here.
  ASSERT_TRUE(canceller.joinable()) << during.error().text();
  canceller.join();
  EXPECT_EQ(during.error().text().rfind("error generando voz del segmento #1 (Francés): ", 0), 0u)
      << during.error().text();
  // The step's message is wrapped around the error, yet it must still be recognisable as a
  // cancellation.
  EXPECT_TRUE(during.error().isCanceled());
  EXPECT_TRUE(service_->LoadDub(project(), "fr").ok());
}

}  // namespace
}  // namespace korvel::dubbing::testing
