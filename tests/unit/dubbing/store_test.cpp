// Languages, language codes and the dub store on disk.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/json.h"
#include "dubbing/languages.h"
#include "dubbing/service.h"
#include "dubbing/texts.h"
#include "project/dub_folders.h"
#include "support/decoded.h"
#include "support/test_support.h"
#include "support/wav_bytes.h"

namespace korvel::dubbing {
namespace {

using korvel::testing::ReadFileOrEmpty;
using korvel::testing::SilentWav;
using korvel::testing::TempDir;
using korvel::testing::WriteFile;

// The code is trimmed and lowercased and keeps its hyphen, but loses underscores and punctuation,
// so "pt_BR" becomes "ptbr" while "zh-CN" becomes "zh-cn". When nothing usable is left, as with ""
// or "¿?!_.", the result is "en" and not an empty string.
TEST(SanitizeLangCode, NormalisesCodes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{" EN ", "en"}, {"pt_BR", "ptbr"}, {"zh-CN", "zh-cn"}, {"", "en"}, {"¿?!_.", "en"}, {"Fr", "fr"}};
  for (const auto& c : cases) EXPECT_EQ(project::sanitizeLangCode(c.in), c.out) << c.in;
}

TEST(FindLanguage, TableRowsAndFallback) {
  LanguageOption fr = FindLanguage("FR");
  EXPECT_EQ(fr.code, "fr");
  EXPECT_EQ(fr.name, "Francés");
  EXPECT_EQ(fr.default_voice, "Kore");
  EXPECT_EQ(fr.flag, "\U0001F1EB\U0001F1F7");

  // Lookup goes by the whole sanitised code, with no retreat to the base language: "ptbr" does not
  // find the "pt" row, nor "zh-cn" the "zh" row. Such codes get a made-up option whose two names
  // are the code in capitals, with general defaults for flag, voice and style.
  for (const char* code : {"pt_BR", "zh-CN"}) {
    LanguageOption f = FindLanguage(code);
    std::string norm = project::sanitizeLangCode(code);
    EXPECT_EQ(f.code, norm);
    EXPECT_EQ(f.bcp47, norm);
    EXPECT_EQ(f.name, norm == "ptbr" ? "PTBR" : "ZH-CN");
    EXPECT_EQ(f.native_name, f.name);
    EXPECT_EQ(f.flag, "\U0001F30D");
    EXPECT_EQ(f.default_voice, "Aoede");
    EXPECT_EQ(f.default_style, "Clear, natural narrator");
  }
}

TEST(SupportedLanguages, NineRowsInOrderAndACopy) {
  auto langs = SupportedLanguages();
  std::string codes;
  for (const auto& l : langs) codes += l.code + " ";
  EXPECT_EQ(codes, "en pt fr de it es ja ko zh ");
  // The list is returned by value, so a caller's edit must not show up in the next call.
  langs[0].name = "changed";
  EXPECT_EQ(SupportedLanguages()[0].name, "Inglés");
  EXPECT_EQ(base::DumpJsonCompact(FindLanguage("zh").toJson()),
            R"({"code":"zh","name":"Chino","native_name":"中文 · Mandarín","flag":"🇨🇳","bcp47":"zh-CN",)"
            R"("default_voice":"Aoede","default_style":"清晰、自然、专业的中文教学旁白"})");
}

// The sound track of a dub is tagged with its language's three letters.
TEST(Iso6392Code, EveryTableLanguageHasItsCodeAndTheRestIsUndetermined) {
  std::string codes;
  for (const auto& l : SupportedLanguages()) codes += Iso6392Code(l.code) + " ";
  EXPECT_EQ(codes, "eng por fra deu ita spa jpn kor zho ");
  // Unlike FindLanguage, this drops the region: "pt-BR" gives "por". Three letters outside the
  // table pass through ("gsw", and "ell" from "ell-gr"), while an unknown pair, a digit or a
  // longer word gives "und". Empty input counts as English.
  const struct {
    const char* code;
    const char* tag;
  } cases[] = {{" FR ", "fra"}, {"pt-BR", "por"}, {"zh-cn", "zho"}, {"gsw", "gsw"},    {"ell-gr", "ell"},
               {"xx", "und"},   {"e1g", "und"},   {"", "eng"},      {"klingon", "und"}};
  for (const auto& c : cases) EXPECT_EQ(Iso6392Code(c.code), c.tag) << c.code;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own project folder.
// The service gets two null pointers, which limits these tests to calls that work on the disk
// alone.
class DubStoreTest : public ::testing::Test {
 protected:
  std::string project() const { return dir.path(); }
  // Writes the raw text past SaveDub, so a test can plant broken JSON, missing fields or null
  // values.
  void writeDub(const std::string& folder, const std::string& json) {
    WriteFile(base::JoinPath(project(), "dubs", folder, "dub_script.json"), json);
  }
  TempDir dir;
  Service service{nullptr, nullptr};
};

TEST_F(DubStoreTest, SaveWritesDefaultsAndLeavesTheCallersRecord) {
  DubProject dub;
  dub.project_dir = project();
  dub.target_language = " FR ";
  // The values are matched to fields by position, so reordering the segment's fields changes what
  // this sets, perhaps without a compile error.
  dub.segments.push_back({1, 0, 2.5, "Hola", "Hola", "Bonjour", "Bonjour", "", 0});
  // SaveDub returns an error object that is true on failure, hence ASSERT_FALSE for success.
  ASSERT_FALSE(service.SaveDub(dub));
  // Normalising and time-stamping happen on a copy: the caller still has the untrimmed code and no
  // date after the save.
  EXPECT_EQ(dub.target_language, " FR ");
  EXPECT_TRUE(dub.updated_at.empty());

  // The folder name comes from the sanitised code, so " FR " is stored under "fr".
  std::string text = ReadFileOrEmpty(base::JoinPath(project(), "dubs", "fr", "dub_script.json"));
  auto json = base::ParseJson(text);
  ASSERT_TRUE(json.ok()) << text;
  EXPECT_EQ((*json)["target_language"], "fr");
  EXPECT_EQ((*json)["target_label"], "Francés");
  EXPECT_EQ((*json)["sync_mode"], "fit_speed");
  // Optional fields that are empty or zero are left out of the file, not written as "" or 0.
  EXPECT_FALSE(json->contains("glossary_hint"));
  EXPECT_FALSE(json->contains("tokens_used"));
  EXPECT_FALSE(json->contains("output_video_path"));
  EXPECT_FALSE((*json)["segments"][0].contains("audio_path"));
  // dd/mm/yyyy hh:mm
  std::string stamp = (*json)["updated_at"];
  // Ten characters of date, a space at index 10 and five of time make 16.
  EXPECT_EQ(stamp.size(), 16u) << stamp;
  EXPECT_EQ(stamp[2], '/');
  EXPECT_EQ(stamp[10], ' ');
  EXPECT_NE(text.back(), '\n');
  // The first 20 characters fix a two-space indent and project_dir as the first key.
  EXPECT_EQ(text.substr(0, 20), "{\n  \"project_dir\": \"");
}

TEST_F(DubStoreTest, BlankProjectFolderIsRefused) {
  const DubProject dub = korvel::testing::Decoded<DubProject>({{"project_dir", "  "}});  // as the page sends it
  EXPECT_EQ(service.SaveDub(dub).text(), kProjectDirRequired);
  EXPECT_EQ(service.DeleteDub(" ", "fr").text(), kProjectDirRequired);
  // Listing treats a blank folder as having no dubs, where saving and deleting report an error.
  auto list = service.ListDubs("  ");
  EXPECT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
}

TEST_F(DubStoreTest, LoadReplacesFolderFieldsAndFillsDefaults) {
  writeDub("de", R"({"project_dir":"/elsewhere","target_language":"DE","target_label":"","sync_mode":"",)"
                 R"("segments":[]})");
  auto dub = service.LoadDub(project(), "DE");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  // The stored folder gives way to the one the dub was loaded from, so a project that was moved or
  // copied does not point back to its old place.
  EXPECT_EQ(dub->project_dir, project());
  EXPECT_EQ(dub->target_language, "de");
  EXPECT_EQ(dub->target_label, "Alemán");
  EXPECT_EQ(dub->sync_mode, "fit_speed");
}

TEST_F(DubStoreTest, LoadPassesReadAndJsonErrorsThrough) {
  EXPECT_TRUE(service.LoadDub(project(), "it").error().isNotFound());
  writeDub("it", "{not json");
  auto broken = service.LoadDub(project(), "it");
  EXPECT_FALSE(broken.ok());
  // Reads the value of a failed result: it has to be there and empty, not half filled.
  EXPECT_TRUE(broken->segments.empty());
}

TEST_F(DubStoreTest, LoadReattachesClipsAndOutputs) {
  const std::string audio = project::dubAudioDir(project(), "fr");
  WriteFile(base::JoinPath(audio, "seg_003.wav"), SilentWav(1.5));
  WriteFile(base::JoinPath(audio, "seg_004.mp3"), "ID3 not a wav");
  WriteFile(base::JoinPath(audio, "seg_006.wav"), SilentWav(2.346));
  WriteFile(project::DubVideoPath(project(), "fr"), "video");
  WriteFile(project::DubVTTPath(project(), "fr"), "WEBVTT\n\n");
  // fmt turns doubled braces into single ones; {0} is the audio folder and {1} the existing clip
  // of segment 6, which segment 7 borrows. Segments 3 and 4 have no stored path and must find
  // their clip by the name seg_ plus the three-digit id.
  writeDub("fr", fmt::format(R"({{"segments":[
      {{"id":3}},
      {{"id":4}},
      {{"id":5,"audio_path":"{0}/gone.wav","audio_dur_sec":4}},
      {{"id":6,"audio_path":"{0}/gone.wav","audio_dur_sec":4}},
      {{"id":7,"audio_path":"{1}","audio_dur_sec":0}}],
      "subtitles_srt_path":"/kept/old.srt"}})",
                             audio, base::JoinPath(audio, "seg_006.wav")));
  auto dub = service.LoadDub(project(), "fr");
  ASSERT_TRUE(dub.ok()) << dub.error().text();
  const auto& s = dub->segments;
  EXPECT_EQ(s[0].audio_path, base::JoinPath(audio, "seg_003.wav"));
  EXPECT_DOUBLE_EQ(s[0].audio_dur_sec, 1.5);
  EXPECT_EQ(s[1].audio_path, base::JoinPath(audio, "seg_004.mp3"));
  // The clip is attached by its name alone; its length stays 0 because the content cannot be
  // measured.
  EXPECT_DOUBLE_EQ(s[1].audio_dur_sec, 0);
  EXPECT_EQ(s[2].audio_path, "");  // gone, and no conventional clip
  EXPECT_DOUBLE_EQ(s[2].audio_dur_sec, 0);
  EXPECT_EQ(s[3].audio_path, base::JoinPath(audio, "seg_006.wav"));  // gone, replaced
  // The stored length of 4 belonged to the lost file. The replacement is measured, and 2.346 is
  // rounded to 2.35.
  EXPECT_DOUBLE_EQ(s[3].audio_dur_sec, 2.35);
  EXPECT_DOUBLE_EQ(s[4].audio_dur_sec, 2.35);  // stored without a length: measured
  EXPECT_EQ(dub->output_video_path, project::DubVideoPath(project(), "fr"));
  // No subtitle file was written at the usual srt place, so the stored path stays, whereas the
  // video and vtt files found on disk fill their empty fields.
  EXPECT_EQ(dub->subtitles_srt_path, "/kept/old.srt");
  EXPECT_EQ(dub->subtitles_vtt_path, project::DubVTTPath(project(), "fr"));
}

TEST_F(DubStoreTest, ListSkipsFoldersWithoutADubAndBrokenDubs) {
  writeDub("pt", R"({"title":"Tutorial","target_label":"stored label","segments":[{"id":1},{"id":2}],)"
                 R"("output_video_path":"/missing.mp4","updated_at":"17/12/2025 09:05"})");
  WriteFile(base::JoinPath(project::dubAudioDir(project(), "pt"), "seg_002.wav"), SilentWav(1));
  writeDub("ja", "[broken");
  ASSERT_FALSE(base::MkdirAll(base::JoinPath(project(), "dubs", "de")));
  // Null segments are read as an empty list, so this dub is still listed, unlike "ja" with its
  // broken JSON and "de" with no script.
  writeDub("xx", R"({"segments":null})");

  auto list = service.ListDubs(project());
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  const DubSummary& pt = (*list)[0];
  EXPECT_EQ(pt.language, "pt");
  // The label comes from the language table, not from the stored "stored label".
  EXPECT_EQ(pt.label, "Portugués");
  EXPECT_EQ(pt.flag, "\U0001F1E7\U0001F1F7");
  EXPECT_EQ(pt.segments_count, 2);
  // The JSON names no clips; seg_002.wav on disk makes segment 2 the only voiced one.
  EXPECT_EQ(pt.voiced_count, 1);
  // A stored video path counts only if the file exists.
  EXPECT_FALSE(pt.has_video);
  EXPECT_EQ(pt.updated_at, "17/12/2025 09:05");
  EXPECT_EQ((*list)[1].language, "xx");
  EXPECT_EQ((*list)[1].label, "XX");
}

TEST_F(DubStoreTest, DeleteRemovesTheLanguageFolderAndAcceptsAMissingOne) {
  writeDub("fr", "{}");
  WriteFile(base::JoinPath(project::dubAudioDir(project(), "fr"), "seg_001.wav"), SilentWav(1));
  EXPECT_FALSE(service.DeleteDub(project(), "FR"));
  EXPECT_FALSE(base::PathExists(project::dubLangDir(project(), "fr")));
  // Deleting a language that was never dubbed is a success, so a repeated delete does no harm.
  EXPECT_FALSE(service.DeleteDub(project(), "ko"));
}

TEST_F(DubStoreTest, RecordRoundTripsThroughTheFile) {
  // Nearly every field gets a value of its own, so one that is dropped on writing or reading
  // breaks the comparison at the end.
  DubProject dub;
  dub.project_dir = project();
  dub.source_language = "es";
  dub.target_language = "en";
  dub.target_label = "Inglés";
  dub.tone = "didactico";
  dub.glossary_hint = "Panel Pro";
  dub.voice_id = "Aoede";
  dub.voice_style = "calm";
  dub.sync_mode = "freeze";
  dub.mix_original_audio = true;
  dub.original_audio_volume = 0.25;
  dub.burn_subtitles = true;
  dub.title = "T";
  dub.tags = {"a", "b"};
  dub.segments.push_back({2, 1, 3.5, "Hola <b>", "Cap", "Hello <b>", "Cap", "", 0});
  dub.source = "manual";
  dub.tokens_used = 42;
  dub.total_duration_sec = 12;
  ASSERT_FALSE(service.SaveDub(dub));
  auto loaded = service.LoadDub(project(), "en");
  ASSERT_TRUE(loaded.ok());
  DubProject expected = dub;
  // The save stamps its own copy, so the date is the one field that may differ. Language and label
  // already have their normal form, and loading leaves them alone.
  expected.updated_at = loaded->updated_at;
  EXPECT_EQ(*loaded, expected);
  // A whole number must be written as 12, not 12.0.
  EXPECT_NE(ReadFileOrEmpty(project::dubScriptPath(project(), "en")).find("\"total_duration_sec\": 12,\n"),
            std::string::npos);
}

}  // namespace
}  // namespace korvel::dubbing
