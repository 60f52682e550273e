/*
 * Pins the ffmpeg argument lists and the small text formats built for a render. A step is made in
 * two commands from one StepClipPlan: StepClipArgs makes the picture and StepSoundArgs the sound,
 * both measured in whole frames at 30 fps so that they end together. SoundJoinArgs then encodes
 * the joined sound, and JoinArgs copies picture and sound into the final file. Most tests start
 * from basePlan and change a few fields. Argument order matters, because ffmpeg applies options to
 * the next input or output named after them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "render/assembler.h"
#include "render/brand_clip.h"
#include "render/highlight.h"
#include "render/overlay.h"
#include "render/step_args.h"
#include "support/decoded.h"

namespace korvel::render {
namespace {

using Args = std::vector<std::string>;
// The silent source already has the rate and channel count of the step's sound file, 24000 Hz
// mono.
constexpr const char* kSilent = "anullsrc=channel_layout=mono:sample_rate=24000";

// A step clip's picture output: its label, its length, the shared encoding.
Args withPicture(Args head, const std::string& picture, const std::string& outputSec) {
  // Standing after the inputs, this -t limits the output, unlike the -t before -i that limits
  // reading. The encoding options come from ClipPictureEncodingArgs itself, so these tests pin
  // where they stand and not their values.
  Args tail = {"-map", picture, "-t", outputSec};
  Args enc = ClipPictureEncodingArgs();
  tail.insert(tail.end(), enc.begin(), enc.end());
  tail.push_back("part_001.mp4");
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A step's sound output, cut to the picture's frames.
Args withSound(Args head, const std::string& soundSec) {
  // The length is given with six decimals, because three would miss the frame boundary: 155/30 s
  // is 5.166667, not 5.167. PCM keeps the step sounds unencoded until the join.
  head.insert(head.end(), {"-t", soundSec, "-c:a", "pcm_s16le", "-ar", "24000", "-ac", "1", "part_001.wav"});
  return head;
}

// The lengths belong together: 4 s of picture plus 1.15 s of held frame make 5.15 s of output. A
// test that changes one of them has to keep the sum right for the command to make sense.
StepClipPlan basePlan() {
  StepClipPlan p;
  p.raw_video = "raw.mp4";
  p.start_sec = 2;
  p.picture_sec = 4;
  p.output_sec = 5.15;
  p.freeze_sec = 1.15;
  p.clip_path = "part_001.mp4";
  p.sound_path = "part_001.wav";
  return p;
}

// The order counts: timestamps restart at zero, fps=30 settles the frames, and then tpad repeats
// the last of them for the freeze. The pixel format closes the chain.
const std::string kFrozenChain = "setpts=PTS-STARTPTS,fps=30,tpad=stop_mode=clone:stop_duration=1.150,format=yuv420p";
// 5.15 s of picture is 155 frames: the sound is cut to 155/30 s.
const std::string kSoundSec = "5.166667";

TEST(FrameTime, EveryFrameStartingBeforeTheEndCounts) {
  const struct {
    double sec;
    int frames;
  } cases[] = {{5.15, 155}, {3.0, 90}, {3.15, 95}, {0.25, 8}, {1.0 / 30, 1}, {0, 1}, {2.0001, 60}, {2.0006, 61}};
  for (const auto& c : cases) {
    EXPECT_EQ(FrameCount(c.sec), c.frames) << c.sec;
    // The length in time is derived from the frame count, so 5.15 s becomes 155/30 s, slightly
    // longer than asked.
    EXPECT_DOUBLE_EQ(FrameTime(c.sec), c.frames / 30.0) << c.sec;
  }
}

TEST(StepClipArgs, ThePictureAloneWithItsHeldFrame) {
  StepClipPlan p = basePlan();
  p.voice = "seg_001.wav";  // the sound is made apart
  // The -ss and -t before -i seek to second 2 and read 4 s; the final -t is the 5.15 s that
  // include the held frame. The voice file must not show up among the inputs.
  EXPECT_EQ(StepClipArgs(p), withPicture({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-filter_complex",
                                          "[0:v]" + kFrozenChain + "[v_base]"},
                                         "[v_base]", "5.150"));
}

TEST(StepClipArgs, ZoomGoesLastBeforeThePixelFormat) {
  // Without a freeze the tpad filter disappears from the chain. Index 8 is the filter graph
  // whenever the recording is the only input: -y, five input arguments with their values and
  // -filter_complex fill 0 to 7.
  StepClipPlan p = basePlan();
  p.freeze_sec = 0;
  p.output_sec = 4;
  p.zoom_filter = "zoompan=z='1.2'";
  EXPECT_EQ(StepClipArgs(p)[8], "[0:v]setpts=PTS-STARTPTS,fps=30,zoompan=z='1.2',format=yuv420p[v_base]");
}

// The outline goes on the held picture and before the zoom, so the zoom
// magnifies it with the picture; the bubble and the rest follow as before.
TEST(StepClipArgs, TheOutlineIsDrawnOnTheHeldPictureBeforeTheZoom) {
  // The highlight needs an overlay, so the single chain is split at labels: v_pre leaves the held
  // picture, v_hl comes back with the outline. The ring's text is taken from
  // BuildHighlightOverlayFilter, so this test pins where it stands in the graph, not how it is
  // drawn.
  StepClipPlan p = basePlan();
  p.zoom_filter = "zoompan=z='1.2'";
  p.highlight = highlightRing(1280, 720, HighlightBox{0.25, 0.25, 0.5, 0.5}, 5.15, "");
  ASSERT_TRUE(p.highlight);
  const std::string ring = BuildHighlightOverlayFilter("v_pre", "v_hl", *p.highlight);
  EXPECT_EQ(StepClipArgs(p),
            withPicture({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-filter_complex",
                         "[0:v]setpts=PTS-STARTPTS,fps=30,tpad=stop_mode=clone:stop_duration=1.150[v_pre];" + ring +
                             ";[v_hl]zoompan=z='1.2',format=yuv420p[v_base]"},
                        "[v_base]", "5.150"));

  // With the zoom gone, the part after v_hl shrinks to the pixel format but still has to produce
  // v_base for the bubble. The webcam adds six input arguments, which moves the graph from index 8
  // to 14.
  p.zoom_filter.clear();
  p.webcam = "cam.mp4";
  std::string cam = BuildWebcamOverlayFilter(1, "v_base", "v_out", 1.15, p.webcam_config);
  EXPECT_EQ(StepClipArgs(p)[14], "[0:v]setpts=PTS-STARTPTS,fps=30,tpad=stop_mode=clone:stop_duration=1.150[v_pre];" +
                                     ring + ";[v_hl]format=yuv420p[v_base];" + cam + ";[v_out]format=yuv420p[v_final]");
}

// The ripples and the cursor go on the recording's picture (after the held
// frame, before the outline and the zoom, so the zoom carries them); the
// keycaps on the zoomed frame. Each only when the plan names its file.
TEST(StepClipArgs, InputOverlaysRideTheZoomAndKeycapsGoOnTheFinishedFrame) {
  // The pieces of the expected graphs. Ripples are one more filter in the chain, while the cursor
  // pictures are extra inputs to overlays and need labels. Each picture starts at -10000,-10000,
  // outside the frame, until a command from the sendcmd file moves it; the names overlay@cursor0_1
  // and overlay@cursor1_1 let commands address one overlay. The overlays are chained: the first
  // gives cursorbase1_1, the second v_cur.
  const std::string held = "[0:v]setpts=PTS-STARTPTS,fps=30,tpad=stop_mode=clone:stop_duration=1.150";
  const std::string ripples = ",ass='/w/part_001_ripples.ass'";
  const std::string cursor =
      "movie='/p/cursor_01.pam',format=rgba,scale=iw*1.5:ih*1.5:flags=lanczos[cursorpic0_1];"
      "movie='/p/cursor_02.pam',format=rgba,scale=iw*1.5:ih*1.5:flags=lanczos[cursorpic1_1];"
      "[v_pre]sendcmd=f='/w/part_001_cursor.cmd'[cursorbase0_1];"
      "[cursorbase0_1][cursorpic0_1]overlay@cursor0_1=x=-10000:y=-10000[cursorbase1_1];"
      "[cursorbase1_1][cursorpic1_1]overlay@cursor1_1=x=-10000:y=-10000[v_cur]";
  // The flags choose which plan fields are filled. Ripples alone leave the graph in one chain; the
  // cursor splits it at v_pre, and what follows reads v_cur, be it the zoom or the outline.
  const struct {
    const char* what;
    bool ripples, cursor, keycaps, highlight;
    std::string graph;
  } cases[] = {
      {"ripples only", true, false, false, false, held + ripples + ",zoompan=z='1.2',format=yuv420p[v_base]"},
      {"keycaps only", false, false, true, false,
       held + ",zoompan=z='1.2',ass='/w/part_001_keys.ass',format=yuv420p[v_base]"},
      {"all three", true, true, true, false,
       held + ripples + "[v_pre];" + cursor +
           ";[v_cur]zoompan=z='1.2',ass='/w/part_001_keys.ass',format=yuv420p[v_base]"},
      {"the cursor under the outline", false, true, false, true,
       held + "[v_pre];" + cursor + ";" +
           BuildHighlightOverlayFilter("v_cur", "v_hl",
                                       *highlightRing(1280, 720, HighlightBox{0.25, 0.25, 0.5, 0.5}, 5.15, "")) +
           ";[v_hl]zoompan=z='1.2',format=yuv420p[v_base]"},
  };
  for (const auto& c : cases) {
    StepClipPlan p = basePlan();
    p.zoom_filter = "zoompan=z='1.2'";
    if (c.ripples) p.ripples_path = "/w/part_001_ripples.ass";
    // The cursor takes four fields together: its pictures, the command file, the scale that
    // becomes iw*1.5, and the suffix that ends its labels and overlay names.
    if (c.cursor) {
      p.cursor_pictures = {"/p/cursor_01.pam", "/p/cursor_02.pam"};
      p.cursor_commands = "/w/part_001_cursor.cmd";
      p.cursor_scale = 1.5;
      p.cursor_suffix = "_1";
    }
    if (c.keycaps) p.keycaps_path = "/w/part_001_keys.ass";
    if (c.highlight) p.highlight = highlightRing(1280, 720, HighlightBox{0.25, 0.25, 0.5, 0.5}, 5.15, "");
    const Args args = StepClipArgs(p);
    // Stops here if the input arguments ever change in number, since index 8 would then no longer
    // be the graph.
    ASSERT_EQ(args[7], "-filter_complex") << c.what;
    EXPECT_EQ(args[8], c.graph) << c.what;
  }
}

// yuv420p stores colour at half width and half height, so the frame needs even sides. The crop
// starts at 0:0, which takes the extra column or row from the right or bottom edge, and it comes
// before tpad so that the held copies have the cropped size too.
TEST(StepClipArgs, AnOddSizedRecordingIsCroppedToItsEvenFrameBeforeTheHeldFrame) {
  StepClipPlan p = basePlan();
  p.even_crop_width = 320;
  p.even_crop_height = 180;
  EXPECT_EQ(StepClipArgs(p)[8],
            "[0:v]setpts=PTS-STARTPTS,fps=30,crop=320:180:0:0,tpad=stop_mode=clone:stop_duration=1.150,format=yuv420p"
            "[v_base]");
}

// The webcam is read with the same -ss and -t as the recording, which keeps the two in step. The
// voice is not an input of this command, so the webcam is number 1, as the overlay filter is told.
// The picture then leaves as v_final instead of v_base.
TEST(StepClipArgs, TheWebcamIsInputOne) {
  StepClipPlan p = basePlan();
  p.voice = "v.wav";
  p.webcam = "cam.mp4";
  p.webcam_config.size = 200;
  std::string cam = BuildWebcamOverlayFilter(1, "v_base", "v_out", 1.15, p.webcam_config);
  EXPECT_EQ(
      StepClipArgs(p),
      withPicture({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-ss", "2.000", "-t", "4.000", "-i", "cam.mp4",
                   "-filter_complex", "[0:v]" + kFrozenChain + "[v_base];" + cam + ";[v_out]format=yuv420p[v_final]"},
                  "[v_final]", "5.150"));
}

// The watermark and the step's caption are burned inside the clip, after the
// bubble, in the order the joined video used to receive them.
TEST(StepClipArgs, WatermarkAndCaptionAfterTheBubbleWithTheLogoLast) {
  // Inputs are numbered in the order they are named: recording 0, webcam 1, logo 2. The logo has
  // no -ss or -t. The labels carry the picture along: v_base, the bubble to v_out, the watermark
  // to v_wm, then the caption to v_final, so the caption lies on top of both.
  StepClipPlan p = basePlan();
  p.webcam = "cam.mp4";
  p.watermark_logo = "logo.png";
  p.frame_width = 1280;
  p.brand_kit.watermark_position = "top-left";
  p.subtitles_path = "/w/render_tmp-x/part_001.ass";
  std::string cam = BuildWebcamOverlayFilter(1, "v_base", "v_out", 1.15, p.webcam_config);
  std::string wm = BuildWatermarkOverlayFilter(2, "v_out", "v_wm", 1280, p.brand_kit);
  const std::string subs = SubtitlesFilter("/w/render_tmp-x/part_001.ass");
  EXPECT_EQ(StepClipArgs(p), withPicture({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-ss", "2.000", "-t",
                                          "4.000", "-i", "cam.mp4", "-i", "logo.png", "-filter_complex",
                                          "[0:v]" + kFrozenChain + "[v_base];" + cam + ";" + wm + ";[v_wm]" + subs +
                                              ",format=yuv420p[v_final]"},
                                         "[v_final]", "5.150"));

  // A caption alone still leaves under its own label.
  p.webcam.clear();
  // Without bubble and logo the caption reads v_base directly, and the graph is back at index 8.
  p.watermark_logo.clear();
  EXPECT_EQ(StepClipArgs(p)[8], "[0:v]" + kFrozenChain + "[v_base];[v_base]" + subs + ",format=yuv420p[v_final]");
}

TEST(StepSoundArgs, TheVoicePaddedToThePicturesFrames) {
  // apad fills the voice with silence up to 5.167 s, the frame time rounded to three decimals, and
  // the output's -t then cuts it to 5.166667 s. At 24000 Hz that is 124000 samples, 800 for each
  // of the 155 frames.
  StepClipPlan p = basePlan();
  p.voice = "seg_001.wav";
  EXPECT_EQ(StepSoundArgs(p),
            withSound({"-y", "-i", "seg_001.wav", "-af", "apad=whole_dur=5.167", "-map", "0:a:0"}, kSoundSec));
}

// anullsrc never ends by itself, so the output's -t sets the length. That length comes from
// output_sec, 4 s or 120 frames; the freeze still set in the plan changes nothing here.
TEST(StepSoundArgs, SilenceWithoutAVoiceOrTracks) {
  StepClipPlan p = basePlan();
  p.output_sec = 4;
  EXPECT_EQ(StepSoundArgs(p), withSound({"-y", "-f", "lavfi", "-i", kSilent, "-map", "0:a:0"}, "4.000000"));
}

// Ducking is switched on, yet both tracks keep their own volumes because there is no voice to make
// room for. The tracks are read for 5.15 s rather than the picture's 4 s, so the recorded sound
// goes on under the held frame. normalize=0 stops amix from lowering its inputs, and the limiter
// catches the peaks that their sum can reach.
TEST(StepSoundArgs, MultitrackWithoutVoiceIsNotDucked) {
  StepClipPlan p = basePlan();
  p.multitrack = true;
  p.mic = "track_mic.m4a";
  p.system = "track_system.m4a";
  p.mix.mic_volume = 0.85;
  p.mix.system_volume = 0.45;
  p.mix.auto_ducking = true;
  p.mix.ducking_level = 0.22;
  EXPECT_EQ(StepSoundArgs(p),
            withSound({"-y", "-ss", "2.000", "-t", "5.150", "-i", "track_mic.m4a", "-ss", "2.000", "-t", "5.150", "-i",
                       "track_system.m4a", "-filter_complex",
                       "[0:a]aresample=24000,volume=0.85,apad=whole_dur=5.167[a_mic];"
                       "[1:a]aresample=24000,volume=0.45,apad=whole_dur=5.167[a_sys];"
                       "[a_mic][a_sys]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]",
                       "-map", "[a_mix]"},
                      kSoundSec));
}

// With a voice the microphone is ducked: 0.85 × 0.22 = 0.187, printed as 0.19. The voice is input
// 0, read from its beginning without -ss, and the track follows as input 1. The missing system
// track leaves no gap: amix is told of two inputs.
TEST(StepSoundArgs, MultitrackWithVoiceAndMicrophoneOnly) {
  StepClipPlan p = basePlan();
  p.voice = "v.wav";
  p.multitrack = true;
  p.mic = "m.m4a";
  p.mix.mic_volume = 0.85;
  p.mix.auto_ducking = true;
  p.mix.ducking_level = 0.22;
  EXPECT_EQ(StepSoundArgs(p),
            withSound({"-y", "-i", "v.wav", "-ss", "2.000", "-t", "5.150", "-i", "m.m4a", "-filter_complex",
                       "[0:a]aresample=24000,volume=1.00,apad=whole_dur=5.167[a_narr];"
                       "[1:a]aresample=24000,volume=0.19,apad=whole_dur=5.167[a_mic];"
                       "[a_narr][a_mic]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]",
                       "-map", "[a_mix]"},
                      kSoundSec));
}

// "-safe 0" lets the concat demuxer accept absolute paths in its list. In the second command the
// picture comes from input 0 and the sound from input 1, and "-c copy" keeps both as they were
// encoded.
TEST(JoinArgs, TheSoundIsEncodedOnceAndThenEverythingIsCopied) {
  EXPECT_EQ(SoundJoinArgs("w/concat_sound.txt", "w/sound.m4a"),
            (Args{"-y", "-f", "concat", "-safe", "0", "-i", "w/concat_sound.txt", "-c:a", "aac", "-ar", "24000", "-ac",
                  "1", "-b:a", "128k", "w/sound.m4a"}));
  EXPECT_EQ(JoinArgs("w/concat.txt", "w/sound.m4a", "w/tutorial_final.mp4"),
            (Args{"-y", "-f", "concat", "-safe", "0", "-i", "w/concat.txt", "-i", "w/sound.m4a", "-map", "0:v:0",
                  "-map", "1:a:0", "-c", "copy", "-movflags", "+faststart", "w/tutorial_final.mp4"}));
  // A language code adds a metadata tag to the output's first audio stream; left out or empty, as
  // in the calls before and after this one, it adds no argument.
  EXPECT_EQ(JoinArgs("w/concat.txt", "w/sound.m4a", "w/tutorial_dub_fr.mp4", "fra"), (Args{"-y",
                                                                                           "-f",
                                                                                           "concat",
                                                                                           "-safe",
                                                                                           "0",
                                                                                           "-i",
                                                                                           "w/concat.txt",
                                                                                           "-i",
                                                                                           "w/sound.m4a",
                                                                                           "-map",
                                                                                           "0:v:0",
                                                                                           "-map",
                                                                                           "1:a:0",
                                                                                           "-c",
                                                                                           "copy",
                                                                                           "-movflags",
                                                                                           "+faststart",
                                                                                           "-metadata:s:a:0",
                                                                                           "language=fra",
                                                                                           "w/tutorial_dub_fr.mp4"}));
  // The chapters come from a metadata file, the third input.
  EXPECT_EQ(JoinArgs("w/concat.txt", "w/sound.m4a", "w/v.mp4", "", "w/chapters.txt"), (Args{"-y",
                                                                                            "-f",
                                                                                            "concat",
                                                                                            "-safe",
                                                                                            "0",
                                                                                            "-i",
                                                                                            "w/concat.txt",
                                                                                            "-i",
                                                                                            "w/sound.m4a",
                                                                                            "-f",
                                                                                            "ffmetadata",
                                                                                            "-i",
                                                                                            "w/chapters.txt",
                                                                                            "-map",
                                                                                            "0:v:0",
                                                                                            "-map",
                                                                                            "1:a:0",
                                                                                            "-map_chapters",
                                                                                            "2",
                                                                                            "-c",
                                                                                            "copy",
                                                                                            "-movflags",
                                                                                            "+faststart",
                                                                                            "w/v.mp4"}));
}

// The burn file carries its own style, so the filter names only the file.
TEST(SubtitlesFilter, QuotesColonsAndBackslashesOfTheFolderStayWhole) {
  // ffmpeg unescapes this text twice, first as a filter graph and then as the filter's options. A
  // quote therefore closes the quoted part, adds \\\' and opens it again: the first pass leaves \'
  // and the second a plain quote. Inside the quotes the first pass changes nothing, so a colon or
  // backslash needs one escape, for the second pass.
  EXPECT_EQ(SubtitlesFilter("/home/o'brien/C:x/part_001.ass"), "subtitles='/home/o'\\\\\\''brien/C\\:x/part_001.ass'");
  // Here a backslash is part of a folder's name, not a separator.
  EXPECT_EQ(SubtitlesFilter("/home/ana/a\\b/part_001.ass"), "subtitles='/home/ana/a\\\\b/part_001.ass'");
}

// A card shows its own logo: its picture is copied, never watermarked.
TEST(CardSplitArgs, CopiesTheCardPictureAndCutsItsSound) {
  // One command writes two files. The -t stands after the picture file, so it limits the sound
  // alone. apad has no length of its own here and would pad forever; -t ends it at 2.5 s, whether
  // the card's sound was shorter or longer.
  CardSplitPlan p;
  p.card = "w/brand_intro_card.mp4";
  p.sound_sec = 2.5;
  p.picture_out = "w/brand_intro.mp4";
  p.sound_out = "w/brand_intro.wav";
  EXPECT_EQ(CardSplitArgs(p), (Args{"-y",
                                    "-i",
                                    "w/brand_intro_card.mp4",
                                    "-map",
                                    "0:v:0",
                                    "-c:v",
                                    "copy",
                                    "w/brand_intro.mp4",
                                    "-map",
                                    "0:a:0",
                                    "-af",
                                    "apad",
                                    "-t",
                                    "2.500000",
                                    "-c:a",
                                    "pcm_s16le",
                                    "-ar",
                                    "24000",
                                    "-ac",
                                    "1",
                                    "w/brand_intro.wav"}));
}

// The concat list is unescaped once, so a quote becomes '\'' and a backslash inside the quotes
// stays as it is. This is a different rule from SubtitlesFilter, and the two can't be swapped.
TEST(ConcatLine, QuotesForTheConcatDemuxer) {
  EXPECT_EQ(ConcatLine("/p/render_tmp/part_001.mp4"), "file '/p/render_tmp/part_001.mp4'");
  EXPECT_EQ(ConcatLine("/p/o'brien/part_001.mp4"), "file '/p/o'\\''brien/part_001.mp4'");
  EXPECT_EQ(ConcatLine("/p/a\\b/part_001.mp4"), "file '/p/a\\b/part_001.mp4'");  // a folder's name here
  // Lines are joined by line ends, with none after the last.
  EXPECT_EQ(ConcatListText({"file 'a'", "file 'b'"}), "file 'a'\nfile 'b'");
}

// Times are rounded to one decimal: 4.04 gives 4.0, 10.26 gives 10.3 and a freeze of 1.16 gives
// +1.2. A freeze of 0 leaves out the whole second part.
TEST(StepProgressDetail, MentionsTheFreezeOnlyWhenThereIsOne) {
  EXPECT_EQ(StepProgressDetail(1, 3, 0, 4.04, 0), "Paso 1 de 3 (0.0s → 4.0s)");
  EXPECT_EQ(StepProgressDetail(2, 3, 10.26, 12, 1.16),
            "Paso 2 de 3 (10.3s → 12.0s) · pausa suave +1.2s para completar voz");
}

TEST(BrandCardWords, FallBacksOfTheIntroAndTheOutro) {
  // The title and the brand kit as the page sends them.
  auto title = [](const char* t) { return testing::Decoded<AssembleRequest>({{"video_title", t}}).video_title; };
  // Title and brand name go through the decoder, which is what turns "   " into an empty text; the
  // fallbacks below start from that emptied value.
  auto kitNamed = [](const char* name) {
    return testing::Decoded<BrandKitOptions>({{"brand_name", name}, {"tagline", "Hecho con cariño"}});
  };
  BrandKitOptions kit = kitNamed("Acme");
  EXPECT_EQ(IntroCardWords(title("  Primeros pasos "), kit), (CardWords{"Primeros pasos", "Acme"}));
  EXPECT_EQ(IntroCardWords(title("   "), kit), (CardWords{"Acme", "Acme"}));  // no title: the brand on both lines
  EXPECT_EQ(OutroCardWords(kit), (CardWords{"Acme", "Hecho con cariño"}));
  // Without a brand name the outro thanks the viewer instead, and the tagline stays on the second
  // line.
  kit = kitNamed("  ");
  EXPECT_EQ(OutroCardWords(kit), (CardWords{"Gracias por ver", "Hecho con cariño"}));
}

}  // namespace
}  // namespace korvel::render
