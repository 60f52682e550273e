/*
 * Checks the text that the renderer hands to ffmpeg for title cards, re-encoded brand clips and
 * the audio mix. User input first passes through escaping, colour checking, font choice and layout
 * sizing, and the card tests then show those results spliced into whole filter graphs. The
 * expected values are exact strings, so a change of spacing, rounding or argument order fails a
 * test. Clip tests append the shared encoding arguments through a helper, which leaves one
 * separate test to fix their literal values.
 */
#include <gtest/gtest.h>

#include "render/audio_mix.h"
#include "render/brand_clip.h"
#include "render/filter_text.h"
#include "render/render_plan.h"
#include "support/decoded.h"

namespace korvel::render {
namespace {

// A brand colour and a card's words as the page sends them, after the decoder has read them.
std::string sentColour(const char* colour) {
  return testing::Decoded<BrandKitOptions>({{"primary_color", colour}}).primary_color;
}
std::string sentTitle(const std::string& title) {
  return testing::Decoded<AssembleRequest>({{"video_title", title}}).video_title;
}
std::string sentBrandName(const char* name) {
  return testing::Decoded<BrandKitOptions>({{"brand_name", name}}).brand_name;
}

using Args = std::vector<std::string>;

// The output path goes last because ffmpeg applies output options to the file name that follows
// them.
Args withEncoding(Args head, const std::string& output) {
  Args enc = ClipEncodingArgs();
  head.insert(head.end(), enc.begin(), enc.end());
  head.push_back(output);
  return head;
}

// The text sits inside single quotes and is unescaped twice, first by the filter graph parser and
// then by the option parser. A quote cannot be escaped inside quotes, so it is written between two
// quoted parts. A colon needs its backslash for the second pass. Line breaks turn into spaces one
// character at a time, so "\r\n" leaves two.
TEST(EscapeDrawtext, UserTextArrivesAsTyped) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Paso 1: 100% listo", "Paso 1\\: 100% listo"},  // "%" is literal under expansion=none
      {"It's done", "It'\\\\\\''s done"},  // close, \\ \' , reopen
      {"a\\b", "a\\\\b"},
      {"uno\r\ndos\nfin", "uno  dos fin"},
      {"%{localtime}", "%{localtime}"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeDrawtext(c.in), c.out) << c.in;
  EXPECT_EQ(EscapeFilterPath("/home/o'brien/C:x/subs.srt"), "/home/o'\\\\\\''brien/C\\:x/subs.srt");
  EXPECT_EQ(EscapeFilterPath("/home/a\\b/subs.srt"), "/home/a\\\\b/subs.srt");
}

TEST(NormalizeFFmpegHex, AcceptsHashAndZeroXForms) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"#FFAA00", "0xFFAA00"},
      {"  0x123456 ", "0x123456"},
      {"#ffaa00", "0xffaa00"},
      {"0x12345", "0xfall00"},
      {"red", "0xfall00"},
      {"#12345", "0xfall00"},
      {"", "0xfall00"},
      {"0X123456", "0xfall00"},
      // Only hex digits pass: anything else would be spliced into the filter graph.
      {"#1,a=b:", "0xfall00"},
      {"0x12;[x]", "0xfall00"},
  };
  // The fallback contains the letter l, which is no hex digit, so it can never be mistaken for an
  // accepted colour. Accepted digits keep their case, but the prefix must be a lowercase 0x or a
  // #.
  for (const auto& c : cases) EXPECT_EQ(normalizeFFmpegHex(sentColour(c.in), "0xfall00"), c.out) << c.in;
}

TEST(FontOption, WindowsFontsFirstThenDejaVu) {
  const auto& fonts = FontCandidates();
  // Stands in for a file system holding just one font. The name is captured by value because the
  // returned lambda outlives the parameter.
  auto only = [](std::string name) { return [name](const std::string& f) { return f == name; }; };
  EXPECT_EQ(FontOptionFrom(fonts, only("C:/Windows/Fonts/segoeuib.ttf")),
            "fontfile='C\\:/Windows/Fonts/segoeuib.ttf':");
  EXPECT_EQ(FontOptionFrom(fonts, only("C:/Windows/Fonts/arial.ttf")), "fontfile='C\\:/Windows/Fonts/arial.ttf':");
  EXPECT_EQ(FontOptionFrom(fonts, only("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")),
            "fontfile='/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf':");
  // When every candidate exists the first in the list wins, so the order of the candidates is the
  // order of preference.
  EXPECT_EQ(FontOptionFrom(fonts, [](const std::string&) { return true; }),
            "fontfile='C\\:/Windows/Fonts/segoeuib.ttf':");
  EXPECT_EQ(FontOptionFrom(fonts, [](const std::string& f) { return f.find("DejaVu") != std::string::npos; }),
            "fontfile='/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf':");
  // No font found gives an empty string, not an empty fontfile option. A found one ends in a
  // colon, so either result can be put straight before the next drawtext option.
  EXPECT_EQ(FontOptionFrom(fonts, [](const std::string&) { return false; }), "");
  EXPECT_EQ(FontOptionFrom({"/fonts/o'k.ttf"}, [](const std::string&) { return true; }),
            "fontfile='/fonts/o'\\\\\\''k.ttf':");
}

// Odd sides are rounded down to even ones, as 4:2:0 video needs: 1365x767 becomes 1364x766. A
// missing or too narrow size replaces both sides with 1920x1080. Small cards stop shrinking in
// proportion: 180 rows are a sixth of 1080, yet the title stays at 28 and not 9.
TEST(CardLayout, FrameAndSizesFollowTheHeight) {
  const struct {
    int w, h;
    int W, H, title, second, bar, logo;
  } cases[] = {
      {0, 0, 1920, 1080, 56, 28, 8, 172},     {1920, 1080, 1920, 1080, 56, 28, 8, 172},
      {1280, 720, 1280, 720, 37, 18, 6, 114}, {1366, 768, 1366, 768, 39, 19, 6, 122},
      {1365, 767, 1364, 766, 39, 19, 6, 122}, {63, 400, 1920, 1080, 56, 28, 8, 172},
      {320, 180, 320, 180, 28, 18, 6, 64},
  };
  for (const auto& c : cases) {
    CardLayout l = cardLayout(c.w, c.h);
    EXPECT_EQ(l.width, c.W) << c.w << "x" << c.h;
    EXPECT_EQ(l.height, c.H) << c.w << "x" << c.h;
    EXPECT_EQ(l.title_font, c.title) << c.h;
    EXPECT_EQ(l.second_font, c.second) << c.h;
    EXPECT_EQ(l.bar_height, c.bar) << c.h;
    EXPECT_EQ(l.logo_height, c.logo) << c.h;
  }
}

TEST(CardText, TitlesAreShortenedThenEscapedWithFallBacks) {
  std::string t54(54, 'a'), t60;
  for (int i = 0; i < 60; ++i) t60 += "é";
  std::string first53;
  for (int i = 0; i < 53; ++i) first53 += "é";
  EXPECT_EQ(CardTitleText(t54, "Marca"), t54);
  // The limit counts characters, not bytes: each "é" takes two bytes, and 60 of them become 53
  // plus the ellipsis, 54 in all.
  EXPECT_EQ(CardTitleText(t60, "Marca"), first53 + "…");
  EXPECT_EQ(CardTitleText(sentTitle("  Paso 1: 100% listo "), ""), "Paso 1\\: 100% listo");
  // A title of nothing but spaces counts as empty, so the brand name takes its place and is
  // escaped in the same way.
  EXPECT_EQ(CardTitleText(sentTitle("   "), sentBrandName(" Acme: Labs ")), "Acme\\: Labs");
  EXPECT_EQ(CardTitleText("", ""), "KORVEL Studio");
  std::string l73(73, 'b');
  // The second line allows 72 characters, so 73 become 71 plus the ellipsis while exactly 72 stay
  // whole.
  EXPECT_EQ(CardSecondLineText(l73), std::string(71, 'b') + "…");
  EXPECT_EQ(CardSecondLineText(std::string(72, 'b')), std::string(72, 'b'));
  EXPECT_EQ(CardSecondLineText(sentBrandName("  ")), "");
  // A length that is too short is replaced by 2.5 s, not raised to the minimum; 1 s is already
  // accepted.
  EXPECT_DOUBLE_EQ(CardLength(0.5), 2.5);
  EXPECT_DOUBLE_EQ(CardLength(1), 1);
}

TEST(BrandCardArgs, DrawnCardWithoutLogo) {
  BrandKitOptions kit;
  kit.primary_color = "#FFAA00";
  const std::string font = "fontfile='/f.ttf':";
  std::string chain =
      "drawbox=x=0:y=0:w=iw:h=6:color=0xFFAA00:t=fill,drawbox=x=0:y=ih-6:w=iw:h=6:color=0xFFAA00:t=fill,"
      "drawtext=fontfile='/f.ttf':expansion=none:text='Paso 1\\: 100% listo':fontcolor=0xf8fafc:fontsize=37:"
      "x=(w-text_w)/2:y=(h-text_h)/2-18,"
      "drawtext=fontfile='/f.ttf':expansion=none:text='It'\\\\\\''s done':fontcolor=0xf8fafc@0.82:fontsize=18:"
      "x=(w-text_w)/2:y=(h-text_h)/2+38,"
      "fade=t=in:st=0:d=0.35,fade=t=out:st=2.10:d=0.35,format=yuv420p";
  EXPECT_EQ(BrandCardArgs("out.mp4", 1280, 720, 0.5, "Paso 1: 100% listo", "It's done", kit, "", font),
            withEncoding({"-y", "-f", "lavfi", "-i", "color=c=0x0f172a:s=1280x720:r=30:d=2.500", "-f", "lavfi", "-i",
                          "anullsrc=channel_layout=mono:sample_rate=24000", "-vf", chain, "-map", "0:v:0", "-map",
                          "1:a:0", "-t", "2.500"},
                         "out.mp4"));
}

TEST(BrandCardArgs, DrawnCardWithLogoAndNoSecondLine) {
  BrandKitOptions kit;
  kit.secondary_color = "0x101010";
  kit.text_color = "white";
  // The logo is input 2, after the colour source and the silence. A still picture yields one
  // frame, so tpad repeats it for the whole second, and its fades act on alpha alone to let the
  // card show through. The text colour "white" is not in hex form, so the default is drawn, and
  // the empty font adds nothing before expansion.
  std::string graph =
      "[0:v]drawbox=x=0:y=0:w=iw:h=8:color=0x2563eb:t=fill,drawbox=x=0:y=ih-8:w=iw:h=8:color=0x2563eb:t=fill,"
      "drawtext=expansion=none:text='KORVEL Studio':fontcolor=0xf8fafc:fontsize=56:x=(w-text_w)/2:y=(h-text_h)/2+56,"
      "fade=t=in:st=0:d=0.35,fade=t=out:st=0.60:d=0.35,format=yuv420p[bg];"
      // The logo is held for the card and fades with it.
      "[2:v]scale=-2:172,format=rgba,tpad=stop_mode=clone:stop_duration=1.000,"
      "fade=t=in:st=0:d=0.35:alpha=1,fade=t=out:st=0.60:d=0.35:alpha=1[lg];"
      "[bg][lg]overlay=(W-w)/2:(H-h)/2-90:format=auto,format=yuv420p[vout]";
  EXPECT_EQ(BrandCardArgs("c.mp4", 0, 0, 1, "", "", kit, "logo.png", ""),
            withEncoding({"-y", "-f", "lavfi", "-i", "color=c=0x101010:s=1920x1080:r=30:d=1.000", "-f", "lavfi", "-i",
                          "anullsrc=channel_layout=mono:sample_rate=24000", "-i", "logo.png", "-filter_complex", graph,
                          "-map", "[vout]", "-map", "1:a:0", "-t", "1.000"},
                         "c.mp4"));
}

TEST(BrandClipReencodeArgs, WithAndWithoutSound) {
  std::string chain =
      "scale=1364:766:force_original_aspect_ratio=decrease,pad=1364:766:(ow-iw)/2:(oh-ih)/2:color=black,fps=30,"
      "format=yuv420p";
  EXPECT_EQ(BrandClipReencodeArgs("in.mov", "o.mp4", 1365, 767, true),
            withEncoding({"-y", "-i", "in.mov", "-vf", chain}, "o.mp4"));
  // The silent source never ends, so -shortest stops the output with the picture. The question
  // mark lets the first audio map match nothing without an error.
  EXPECT_EQ(BrandClipReencodeArgs("in.mov", "o.mp4", 1365, 767, false),
            withEncoding({"-y", "-i", "in.mov", "-f", "lavfi", "-i", "anullsrc=channel_layout=mono:sample_rate=24000",
                          "-vf", chain, "-map", "0:v:0", "-map", "0:a:0?", "-map", "1:a:0", "-shortest"},
                         "o.mp4"));
}

TEST(ClipEncoding, SharedByEveryJoinedClip) {
  // At 30 frames per second a timescale of 15360 gives each frame exactly 512 ticks. The 24000 Hz
  // mono sound matches the silent source used by the cards.
  EXPECT_EQ(ClipEncodingArgs(),
            (Args{"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-r", "30", "-video_track_timescale", "15360",
                  "-c:a", "aac", "-ar", "24000", "-ac", "1", "-b:a", "128k"}));
}

TEST(BuildMultitrackAudioFilter, DucksUnderTheVoice) {
  AudioMixConfig c;
  c.mic_volume = 0.85;
  c.auto_ducking = true;
  c.ducking_level = 0.22;
  // The first three arguments are the input numbers of narration, microphone and system sound,
  // with -1 for an absent one. Under a voice the microphone gets 0.85 × 0.22 = 0.187, printed as
  // 0.19. With normalize=0 the mixer adds the parts at their own levels, and the limiter holds the
  // peaks of the sum at 0.95.
  AudioGraph g = BuildMultitrackAudioFilter(1, 2, -1, 5.15, c);
  EXPECT_EQ(g.graph,
            "[1:a]aresample=24000,volume=1.00,apad=whole_dur=5.150[a_narr];"
            "[2:a]aresample=24000,volume=0.19,apad=whole_dur=5.150[a_mic];"
            "[a_narr][a_mic]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]");
  EXPECT_EQ(g.label, "a_mix");

  // No voice: nothing to duck under, and one part needs no mixer.
  g = BuildMultitrackAudioFilter(-1, 1, -1, 3, c);
  EXPECT_EQ(g.graph, "[1:a]aresample=24000,volume=0.85,apad=whole_dur=3.000[a_mic]");
  // The label names whichever stream ends the graph, here the part itself, so a caller has to map
  // this label and not assume a_mix.
  EXPECT_EQ(g.label, "a_mic");

  AudioMixConfig d;  // defaults: narration 1.0, mic 0, system 0; bad ducking level → 0.22
  d.narration_volume = -1;
  d.mic_volume = -1;
  d.system_volume = -1;
  d.auto_ducking = true;
  d.ducking_level = 0.9;
  // Negative volumes and the out-of-range ducking level are replaced before they are multiplied;
  // the microphone ends at the same 0.19 as above.
  g = BuildMultitrackAudioFilter(1, 2, 3, 2, d);
  EXPECT_EQ(g.graph,
            "[1:a]aresample=24000,volume=1.00,apad=whole_dur=2.000[a_narr];"
            "[2:a]aresample=24000,volume=0.19,apad=whole_dur=2.000[a_mic];"
            "[3:a]aresample=24000,volume=0.10,apad=whole_dur=2.000[a_sys];"
            "[a_narr][a_mic][a_sys]amix=inputs=3:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]");

  // With no inputs both graph and label are empty, which tells the caller there is no sound to
  // map.
  g = BuildMultitrackAudioFilter(-1, -1, -1, 2, d);
  EXPECT_EQ(g.graph, "");
  EXPECT_EQ(g.label, "");
}

}  // namespace
}  // namespace korvel::render
