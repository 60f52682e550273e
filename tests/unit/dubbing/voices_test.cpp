// The voice job's choices and the failures it reports before any request.
#include <gtest/gtest.h>

#include "base/files.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "dubbing/voices.h"
#include "support/decoded.h"
#include "support/test_support.h"
#include "support/wav_bytes.h"

namespace korvel::dubbing {
namespace {

using korvel::testing::TempDir;

// The voice the page asks for and the one the dub file holds, as decoded.
std::string askedVoice(const char* v) {
  // The literal goes through the request's own decoding first, so ResolveVoice is tried on values
  // in the form the service gets them, not on raw strings.
  return korvel::testing::Decoded<GenerateVoicesRequest>({{"voice_id", v}}).voice_id;
}
std::string storedVoice(const char* v) { return korvel::testing::Decoded<DubProject>({{"voice_id", v}}).voice_id; }
std::string askedStyle(const char* v) {
  return korvel::testing::Decoded<GenerateVoicesRequest>({{"voice_style", v}}).voice_style;
}
std::string storedStyle(const char* v) {
  return korvel::testing::Decoded<DubProject>({{"voice_style", v}}).voice_style;
}

// Blank and "auto" differ for the request. A blank one falls through to the stored voice, so ""
// with " Puck " gives "Puck", while "AUTO" goes straight to the French default "Kore" even though
// "Puck" is stored.
TEST(ResolveVoice, AutoMeansTheLanguageDefault) {
  const LanguageOption fr = FindLanguage("fr");
  const struct {
    const char* requested;
    const char* stored;
    const char* voice;
  } cases[] = {
      {"AUTO", "Puck", "Kore"},       {"", "auto", "Kore"},   {"  ", "  ", "Kore"},
      {" Charon ", "Puck", "Charon"}, {"", " Puck ", "Puck"}, {"Auto", "", "Kore"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveVoice(askedVoice(c.requested), storedVoice(c.stored), fr), c.voice) << c.requested;
  }
}

// Order is request, stored, language default, each trimmed. Unlike a voice, the word "auto" is
// kept as a literal style text.
TEST(ResolveStyle, FirstNonBlankAndAutoIsAStyle) {
  const LanguageOption de = FindLanguage("de");
  EXPECT_EQ(ResolveStyle(askedStyle(" calm "), storedStyle("stored"), de), "calm");
  EXPECT_EQ(ResolveStyle(askedStyle(""), storedStyle(" stored "), de), "stored");
  EXPECT_EQ(ResolveStyle(askedStyle(" "), storedStyle(""), de),
            "Klare, professionelle und verständliche Erklärung auf Deutsch");
  EXPECT_EQ(ResolveStyle(askedStyle("auto"), storedStyle(""), de), "auto");
}

// The share is cut, not rounded: 1 of 3 is 31.67 and gives 31, 2 of 3 is 63.33 and gives 63. A
// total of zero must give 0 rather than divide by it.
TEST(VoiceProgress, WholePartOfShareOf95) {
  EXPECT_EQ(VoiceProgressPercent(0, 3), 0);
  EXPECT_EQ(VoiceProgressPercent(1, 3), 31);
  EXPECT_EQ(VoiceProgressPercent(2, 3), 63);
  EXPECT_EQ(VoiceProgressPercent(0, 0), 0);
}

TEST(AttachClip, TakesTheClipOfTheSegmentWithItsLength) {
  TempDir dir;
  const std::string wav = dir.file("seg_001.wav"), mp3 = dir.file("seg_002.mp3");
  // The length 2.346 has three decimals so that the expected 2.35 also shows the rounding to
  // hundredths.
  korvel::testing::WriteFile(wav, korvel::testing::SilentWav(2.346));
  korvel::testing::WriteFile(mp3, "ID3 not a wav");
  api::TTSResponse answer;
  answer.clips = {{1, 9.0, "wav", "", wav}, {2, 3.456, "mp3", "", mp3}};

  DubSegment one;
  one.id = 1;
  AttachClip(one, answer);
  EXPECT_EQ(one.audio_path, wav);
  EXPECT_DOUBLE_EQ(one.audio_dur_sec, 2.35);  // measured, not the service's 9

  DubSegment two;
  two.id = 2;
  AttachClip(two, answer);
  EXPECT_DOUBLE_EQ(two.audio_dur_sec, 3.46);  // not a WAV: the service's length

  // No clip in the answer has id 3, so the segment must keep the audio it already had.
  DubSegment other;
  other.id = 3;
  other.audio_path = "/old.wav";
  other.audio_dur_sec = 1;
  AttachClip(other, answer);
  EXPECT_EQ(other.audio_path, "/old.wav");
  EXPECT_DOUBLE_EQ(other.audio_dur_sec, 1);
}

class VoicesFailureTest : public ::testing::Test {
 protected:
  // SaveDub gives back an error that is true on failure, hence ASSERT_FALSE. A failed ASSERT here
  // ends only this helper, and the calling test goes on.
  void saveDub(std::vector<DubSegment> segments) {
    DubProject dub;
    dub.project_dir = dir.path();
    dub.target_language = "fr";
    dub.segments = std::move(segments);
    ASSERT_FALSE(service.SaveDub(dub));
  }
  TempDir dir;
  // Both collaborators are null, so a test on this fixture has to end in an error before either
  // one is needed.
  Service service{nullptr, nullptr};
};

TEST_F(VoicesFailureTest, MissingDubEmptyDubAndNothingToVoice) {
  GenerateVoicesRequest req;
  req.project_dir = dir.path();
  req.target_language = "FR";
  auto missing = service.GenerateVoices(base::Context::Background(), req);
  // rfind with position 0 is a prefix check; what follows the colon is left open.
  EXPECT_EQ(missing.error().text().rfind("no se encontró el guion doblado para FR: ", 0), 0u) << missing.error().text();

  saveDub({});
  EXPECT_EQ(service.GenerateVoices(base::Context::Background(), req).error().text(), kNoSegmentsToVoice);

  // Segment 1 is asked for but its text is blank, segment 2 has text but is not asked for, and 99
  // does not exist, so the selection leaves nothing to voice.
  saveDub({{1, 0, 1, "", "", "  ", "c", "", 0}, {2, 1, 2, "", "", "Bonjour", "c", "", 0}});
  req.segment_ids = {1, 99};
  auto none = service.GenerateVoices(base::Context::Background(), req);
  EXPECT_EQ(none.error().text(), kNothingToVoice);
  EXPECT_EQ(none->segments.size(), 2u);  // the dub is answered with the error
  // Neither the request nor the dub names a voice, so the French default is already resolved when
  // the error is returned.
  EXPECT_EQ(none->voice_id, "Kore");
}

}  // namespace
}  // namespace korvel::dubbing
