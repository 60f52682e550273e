/*
 * Renders brand clips with FFmpeg and judges them by decoded pixels, stream properties, length and
 * error text. The tests go through NormalizeOrGenerateBrandClip, which draws a card when the intro
 * path is empty or names a missing file, and otherwise fits the user's clip to the frame. The
 * title test also builds the card's own command, alters its -vf chain and renders a second video,
 * so two frames of the same moment can be compared. Files live in a TempDir per test or loop
 * round, except where one test renders twice on purpose.
 */
#include <gtest/gtest.h>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "media/ffmpeg.h"
#include "render/brand_clip.h"
#include "render/filter_text.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

namespace check = korvel::testing::check;
using testing::TempDir;
constexpr int kW = 640, kH = 360;

// The card's -vf chain, as the builder makes it for `title`.
std::vector<std::string> cardArgs(const std::string& out, const std::string& title) {
  // Size, 2.5 s length, empty second line and default kit match the call in the title test; a
  // difference here would show up as a pixel difference that has nothing to do with escaping.
  return BrandCardArgs(out, kW, kH, 2.5, title, "", BrandKitOptions{}, "", windowsFontOption());
}

// The result refers into `args`, so editing it changes the command that is run later. With no -vf
// the failure is recorded and the last argument stands in, as a reference has to refer to
// something.
std::string& chainOf(std::vector<std::string>& args) {
  // Stopping one short of the end keeps args[i + 1] in range even if -vf came last.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-vf") return args[i + 1];
  }
  ADD_FAILURE() << "no -vf";
  return args.back();
}

// The same card with the title read from a file instead: drawtext takes a
// file's bytes as they are, so it shows what the title should look like.
std::string referenceFrame(const TempDir& dir, const std::string& name, const std::string& title,
                           const std::string& shown) {
  testing::WriteFile(dir.file(name + ".txt"), shown);
  // The builder still gets `title`, not `shown`, so everything but the drawn text stays as on the
  // card under test.
  auto args = cardArgs(dir.file(name + ".mp4"), title);
  std::string& chain = chainOf(args);
  // Has to match the builder's text option character for character, hence the same CardTitleText
  // call.
  std::string quoted = "text='" + CardTitleText(title, "") + "'";
  size_t at = chain.find(quoted);
  EXPECT_NE(at, std::string::npos) << chain;
  // EXPECT does not leave the function, and replace() throws when given npos.
  if (at == std::string::npos) return "";
  chain.replace(at, quoted.size(), "textfile='" + EscapeFilterPath(dir.file(name + ".txt")) + "'");
  auto run = base::RunCombined(base::Context::Background(), media::DetectFFmpeg(), args);
  EXPECT_TRUE(run.ok()) << *run;
  return check::GreyFrame(dir.file(name + ".mp4"), 1.2, kW, kH);
}

std::string backgroundOnlyFrame(const TempDir& dir, const std::string& title) {
  auto args = cardArgs(dir.file("bare.mp4"), title);
  std::string& chain = chainOf(args);
  size_t from = chain.find("drawtext=");
  size_t to = chain.find(",fade=");
  // The + 1 takes the comma in front of fade too: in "a,drawtext=X,fade=Y" from is 2 and to is 12,
  // so 11 characters go and "a,fade=Y" is left.
  chain.erase(from, to - from + 1);
  auto run = base::RunCombined(base::Context::Background(), media::DetectFFmpeg(), args);
  EXPECT_TRUE(run.ok()) << *run;
  return check::GreyFrame(dir.file("bare.mp4"), 1.2, kW, kH);
}

TEST(BrandCardRender, TitlesWithPercentAndApostropheAreDrawnAsTyped) {
  const struct {
    const char* title;
    const char* wrong;  // what a faulty escaping shows instead ("" = nothing)
  } cases[] = {{"Paso 1: 100% listo", ""}, {"It's done", "Its done"}};
  for (const auto& c : cases) {
    TempDir dir;
    auto len = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(), dir.file("card.mp4"),
                                            "", kW, kH, 2.5, c.title, "", BrandKitOptions{});
    ASSERT_TRUE(len.ok()) << len.error().text();
    EXPECT_DOUBLE_EQ(*len, 2.5);
    std::string card = check::GreyFrame(dir.file("card.mp4"), 1.2, kW, kH);
    ASSERT_EQ(card.size(), static_cast<size_t>(kW * kH));

    std::string expected = referenceFrame(dir, "ref", c.title, c.title);
    // An empty `wrong` stands for a title that was not drawn at all, so the card is compared with
    // its bare background.
    std::string wrong = *c.wrong ? referenceFrame(dir, "wrong", c.title, c.wrong) : backgroundOnlyFrame(dir, c.title);
    double same = check::MeanDiff(card, expected);
    double differs = check::MeanDiff(card, wrong);
    EXPECT_LT(same, 0.05) << c.title;
    // Without this second bound a card with no title could pass, if its reference had lost the
    // title as well; it also proves that the measure notices a single missing apostrophe.
    EXPECT_GT(differs, 0.5) << c.title;
  }
}

TEST(BrandCardRender, CardWithLogoAndSecondLine) {
  TempDir dir;
  check::MakeLogo(dir.file("logo.png"), 80, 40);
  BrandKitOptions kit;
  kit.logo_path = dir.file("logo.png");
  kit.primary_color = "#FFAA00";
  // The intro path names a file that does not exist, which must give a card and not an error. The
  // odd 641x361 must come out as 640x360, each side rounded down to an even number.
  auto len = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(), dir.file("card.mp4"),
                                          dir.file("missing-intro.mp4"), 641, 361, 1.2, "Bienvenida", "Acme", kit);
  ASSERT_TRUE(len.ok()) << len.error().text();
  EXPECT_DOUBLE_EQ(*len, 1.2);
  auto streams = check::Streams(dir.file("card.mp4"));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].width, 640);
  EXPECT_EQ(streams[0].height, 360);
  EXPECT_EQ(streams[1].sample_rate, 24000);
  EXPECT_EQ(streams[1].channels, 1);
  EXPECT_NEAR(check::Duration(dir.file("card.mp4")), 1.2, 0.1);
}

// The logo fades in and out with the card instead of standing on it from the
// first frame to the last. The red logo is 128x64 around (320, 90).
TEST(BrandCardRender, TheLogoFadesWithTheCard) {
  TempDir dir;
  check::MakeLogo(dir.file("logo.png"), 80, 40);
  BrandKitOptions kit;
  kit.logo_path = dir.file("logo.png");
  auto len = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(), dir.file("card.mp4"), "",
                                          kW, kH, 2.5, "Bienvenida", "", kit);
  ASSERT_TRUE(len.ok()) << len.error().text();
  auto logoRed = [&](double t) {
    return check::PixelAt(check::RgbFrame(dir.file("card.mp4"), t, kW, kH), kW, 320, 90).r;
  };
  // The samples lie 0.07 s after the start, near the middle, and 0.08 s before the end of the 2.5
  // s card.
  const int early = logoRed(0.07), full = logoRed(1.2), late = logoRed(2.42);
  // Proves the logo is at that pixel; the two ratios below would mean little without it. With full
  // at 220, early and late must stay under 88.
  EXPECT_GT(full, 200);
  EXPECT_LT(early, full * 0.4) << "early " << early << ", mid-card " << full;
  EXPECT_GT(early, 10) << "already fading in";
  EXPECT_LT(late, full * 0.4) << "late " << late << ", mid-card " << full;
}

TEST(BrandCardRender, UserClipIsFittedWithOrWithoutSound) {
  for (bool sound : {true, false}) {
    TempDir dir;
    testing::MakeTestVideo(dir.file("intro.mp4"), 1.5, 320, 240, sound);
    // The configured 4 s must not stretch or pad the clip: the length returned is the clip's own
    // 1.5 s.
    auto len = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(), dir.file("out.mp4"),
                                            dir.file("intro.mp4"), kW, kH, 4, "", "", BrandKitOptions{});
    ASSERT_TRUE(len.ok()) << len.error().text();
    EXPECT_NEAR(*len, 1.5, 0.05) << sound;
    auto streams = check::Streams(dir.file("out.mp4"));
    // Two streams are required in both rounds, so a clip without sound must gain an audio track.
    ASSERT_EQ(streams.size(), 2u) << sound;
    EXPECT_EQ(streams[0].width, kW);
    EXPECT_EQ(streams[0].height, kH);
    EXPECT_EQ(streams[0].r_frame_rate, "30/1");
    EXPECT_EQ(streams[1].codec_name, "aac");
    EXPECT_EQ(streams[1].sample_rate, 24000);
    EXPECT_EQ(streams[1].channels, 1);
    // A silent track ends with the picture.
    EXPECT_NEAR(check::Duration(dir.file("out.mp4")), 1.5, 0.1) << sound;
  }
}

// A raw stream states no duration; the intro still lasts as long as it plays,
// or the burned subtitles would run ahead of the steps.
TEST(BrandCardRender, UserClipWithoutAStatedDurationAnswersItsPlayedLength) {
  TempDir dir;
  // "-f h264" writes the bare video stream with no container around it, which is why no duration
  // is stored.
  testing::RunFFmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=1.5", "-c:v", "libx264", "-preset",
                      "ultrafast", "-f", "h264", dir.file("intro.h264")});
  // Neither a zero nor a longer configured length may replace the played one. Both rounds write
  // the same out.mp4, so the second also needs the existing file to be overwritten.
  for (double configured : {0.0, 4.0}) {
    auto len = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(), dir.file("out.mp4"),
                                            dir.file("intro.h264"), kW, kH, configured, "", "", BrandKitOptions{});
    ASSERT_TRUE(len.ok()) << len.error().text();
    EXPECT_NEAR(*len, 1.5, 0.1) << configured;
    EXPECT_NEAR(check::Duration(dir.file("out.mp4")), *len, 0.1) << configured;
  }
}

TEST(BrandCardRender, FailuresCarryFFmpegOutput) {
  TempDir dir;
  // The folder is never created, so FFmpeg cannot open its output.
  auto card = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(),
                                           dir.file("no/such/folder/card.mp4"), "", kW, kH, 2, "T", "", {});
  EXPECT_FALSE(card.ok());
  // A failed result still holds a value, and it must be 0, not the 2 s asked for.
  EXPECT_EQ(*card, 0);
  EXPECT_TRUE(base::StartsWith(card.error().text(), "error generando tarjeta de marca: exit status "))
      << card.error().text();

  // Unlike a missing intro, a file that exists but cannot be decoded must fail and not fall back
  // to a card, although a title is given.
  testing::WriteFile(dir.file("broken.mp4"), "not a video");
  auto clip = NormalizeOrGenerateBrandClip(base::Context::Background(), media::DetectFFmpeg(), dir.file("out.mp4"),
                                           dir.file("broken.mp4"), kW, kH, 2, "T", "", {});
  EXPECT_FALSE(clip.ok());
  EXPECT_EQ(*clip, 0);
  EXPECT_TRUE(base::StartsWith(clip.error().text(), "error normalizando clip de marca: exit status "))
      << clip.error().text();
  // The fixed prefix names no file, so the name has to come from the detail that follows it.
  EXPECT_NE(clip.error().text().find("broken.mp4"), std::string::npos);
}

}  // namespace
}  // namespace korvel::render
