#include <gtest/gtest.h>

#include <algorithm>

#include "render/assembler.h"
#include "render/brand_clip.h"
#include "render/overlay.h"
#include "render/step_args.h"

namespace korvel::render {
namespace {

using Args = std::vector<std::string>;
constexpr const char* kSilent = "anullsrc=channel_layout=mono:sample_rate=24000";

Args withEncoding(Args head, const std::string& output) {
  Args enc = clipEncodingArgs();
  head.insert(head.end(), enc.begin(), enc.end());
  head.push_back(output);
  return head;
}

StepClipPlan basePlan() {
  StepClipPlan p;
  p.raw_video = "raw.mp4";
  p.start_sec = 2;
  p.picture_sec = 4;
  p.output_sec = 5.15;
  p.freeze_sec = 1.15;
  p.clip_path = "part_001.mp4";
  return p;
}

const std::string kFrozenChain = "setpts=PTS-STARTPTS,fps=30,tpad=stop_mode=clone:stop_duration=1.150,format=yuv420p";

TEST(StepClipArgs, SimpleFormWithVoice) {
  StepClipPlan p = basePlan();
  p.voice = "seg_001.wav";
  EXPECT_EQ(stepClipArgs(p),
            withEncoding({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-i", "seg_001.wav", "-vf",
                          kFrozenChain, "-af", "apad=whole_dur=5.150", "-map", "0:v:0", "-map", "1:a:0", "-t",
                          "5.150"},
                         "part_001.mp4"));
}

TEST(StepClipArgs, SimpleFormWithTheSilentSourceAndZoom) {
  StepClipPlan p = basePlan();
  p.freeze_sec = 0;
  p.output_sec = 4;
  p.zoom_filter = "zoompan=z='1.2'";
  EXPECT_EQ(stepClipArgs(p),
            withEncoding({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-f", "lavfi", "-i", kSilent, "-vf",
                          "setpts=PTS-STARTPTS,fps=30,zoompan=z='1.2',format=yuv420p", "-t", "4.000", "-map", "0:v:0",
                          "-map", "1:a:0"},
                         "part_001.mp4"));
}

TEST(StepClipArgs, AnOddSizedRecordingIsCroppedToItsEvenFrameBeforeTheHeldFrame) {
  StepClipPlan p = basePlan();
  p.voice = "seg_001.wav";
  p.even_crop_width = 320;
  p.even_crop_height = 180;
  Args args = stepClipArgs(p);
  auto vf = std::find(args.begin(), args.end(), "-vf");
  ASSERT_NE(vf, args.end());
  EXPECT_EQ(*(vf + 1),
            "setpts=PTS-STARTPTS,fps=30,crop=320:180:0:0,tpad=stop_mode=clone:stop_duration=1.150,format=yuv420p");
}

TEST(StepClipArgs, WebcamIsInputTwoAfterAVoice) {
  StepClipPlan p = basePlan();
  p.voice = "v.wav";
  p.webcam = "cam.mp4";
  p.webcam_config.size = 200;
  std::string cam = BuildWebcamOverlayFilter(2, "v_base", "v_out", 1.15, p.webcam_config);
  EXPECT_EQ(stepClipArgs(p),
            withEncoding({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-i", "v.wav", "-ss", "2.000", "-t",
                          "4.000", "-i", "cam.mp4", "-filter_complex",
                          "[0:v]" + kFrozenChain + "[v_base];" + cam + ";[1:a]apad=whole_dur=5.150[a_out]", "-map",
                          "[v_out]", "-map", "[a_out]", "-t", "5.150"},
                         "part_001.mp4"));
}

TEST(StepClipArgs, WebcamIsInputOneWithoutAVoice) {
  StepClipPlan p = basePlan();
  p.webcam = "cam.mp4";
  std::string cam = BuildWebcamOverlayFilter(1, "v_base", "v_out", 1.15, p.webcam_config);
  EXPECT_EQ(stepClipArgs(p),
            withEncoding({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-ss", "2.000", "-t", "4.000", "-i",
                          "cam.mp4", "-f", "lavfi", "-i", kSilent, "-filter_complex",
                          "[0:v]" + kFrozenChain + "[v_base];" + cam, "-map", "[v_out]", "-map", "2:a:0", "-t",
                          "5.150"},
                         "part_001.mp4"));
}

TEST(StepClipArgs, MultitrackWithoutVoiceIsNotDucked) {
  StepClipPlan p = basePlan();
  p.multitrack = true;
  p.mic = "track_mic.m4a";
  p.system = "track_system.m4a";
  p.mix.mic_volume = 0.85;
  p.mix.system_volume = 0.45;
  p.mix.auto_ducking = true;
  p.mix.ducking_level = 0.22;
  EXPECT_EQ(stepClipArgs(p),
            withEncoding({"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-ss", "2.000", "-t", "5.150", "-i",
                          "track_mic.m4a", "-ss", "2.000", "-t", "5.150", "-i", "track_system.m4a", "-filter_complex",
                          "[0:v]" + kFrozenChain +
                              "[v_base];[1:a]aresample=24000,volume=0.85,apad=whole_dur=5.150[a_mic];"
                              "[2:a]aresample=24000,volume=0.45,apad=whole_dur=5.150[a_sys];"
                              "[a_mic][a_sys]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]",
                          "-map", "[v_base]", "-map", "[a_mix]", "-t", "5.150"},
                         "part_001.mp4"));
}

TEST(StepClipArgs, MultitrackWithVoiceAndMicrophoneOnly) {
  StepClipPlan p = basePlan();
  p.voice = "v.wav";
  p.multitrack = true;
  p.mic = "m.m4a";
  p.mix.mic_volume = 0.85;
  p.mix.auto_ducking = true;
  p.mix.ducking_level = 0.22;
  Args args = stepClipArgs(p);
  Args inputs(args.begin(), args.begin() + 14);
  EXPECT_EQ(inputs, (Args{"-y", "-ss", "2.000", "-t", "4.000", "-i", "raw.mp4", "-i", "v.wav", "-ss", "2.000", "-t",
                          "5.150", "-i"}));
  EXPECT_EQ(args[14], "m.m4a");
  EXPECT_EQ(args[16], "[0:v]" + kFrozenChain +
                          "[v_base];[1:a]aresample=24000,volume=1.00,apad=whole_dur=5.150[a_narr];"
                          "[2:a]aresample=24000,volume=0.19,apad=whole_dur=5.150[a_mic];"
                          "[a_narr][a_mic]amix=inputs=2:duration=longest:normalize=0,alimiter=limit=0.95[a_mix]");
}

TEST(FinalPassArgs, PlainJoinWithoutSubtitlesOrWatermark) {
  FinalPassPlan p;
  p.concat_list = "render_tmp/concat.txt";
  p.subtitles_path = "subtitles.srt";
  p.output_path = "tutorial_final.mp4";
  EXPECT_EQ(finalPassArgs(p),
            (Args{"-y", "-f", "concat", "-safe", "0", "-i", "render_tmp/concat.txt", "-vf", "fps=30,format=yuv420p",
                  "-map", "0:v:0", "-map", "0:a:0", "-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-r", "30",
                  "-c:a", "aac", "-ar", "24000", "-ac", "1", "-b:a", "128k", "-movflags", "+faststart",
                  "tutorial_final.mp4"}));
}

TEST(FinalPassArgs, SubtitlesAndWatermark) {
  const std::string style =
      "FontName=Segoe UI,FontSize=15,Bold=1,PrimaryColour=&H00F8FAFC,OutlineColour=&H8010141E,"
      "BackColour=&H8010141E,BorderStyle=3,Outline=7,Shadow=0,Alignment=2,MarginV=34,MarginL=48,MarginR=48";
  // Quotes and colons in the folder would otherwise break the graph.
  const std::string subs = "subtitles='/home/o'\\\\\\''brien/C\\:x/subtitles.srt':force_style='" + style + "'";
  EXPECT_EQ(subtitlesFilter("/home/o'brien/C:x/subtitles.srt"), subs);
  EXPECT_EQ(subtitlesFilter("C:\\Users\\ana\\subtitles.srt"),
            "subtitles='C\\:/Users/ana/subtitles.srt':force_style='" + style + "'");

  FinalPassPlan p;
  p.concat_list = "c.txt";
  p.subtitles_path = "/home/o'brien/C:x/subtitles.srt";
  p.output_path = "out.mp4";
  p.burn_subtitles = true;
  Args tail = {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-r", "30", "-c:a", "aac", "-ar", "24000",
               "-ac", "1", "-b:a", "128k", "-movflags", "+faststart", "out.mp4"};
  Args expected = {"-y", "-f", "concat", "-safe", "0", "-i", "c.txt", "-vf", subs + ",fps=30,format=yuv420p",
                   "-map", "0:v:0", "-map", "0:a:0"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(finalPassArgs(p), expected);

  p.watermark_logo = "logo.png";
  p.frame_width = 1280;
  p.brand_kit.watermark_scale = 0.1;
  std::string wm = BuildWatermarkOverlayFilter(1, "0:v", "v_wm", 1280, p.brand_kit);
  expected = {"-y", "-f", "concat", "-safe", "0", "-i", "c.txt", "-i", "logo.png", "-filter_complex",
              wm + ";[v_wm]" + subs + ",fps=30,format=yuv420p[v_final]", "-map", "[v_final]", "-map", "0:a:0"};
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(finalPassArgs(p), expected);

  p.burn_subtitles = false;
  EXPECT_EQ(finalPassArgs(p)[10], wm + ";[v_wm]fps=30,format=yuv420p[v_final]");
}

TEST(ConcatLine, QuotesForTheConcatDemuxer) {
  EXPECT_EQ(concatLine("/p/render_tmp/part_001.mp4"), "file '/p/render_tmp/part_001.mp4'");
  EXPECT_EQ(concatLine("/p/o'brien/part_001.mp4"), "file '/p/o'\\''brien/part_001.mp4'");
  EXPECT_EQ(concatLine("C:\\p\\part_001.mp4"), "file 'C:/p/part_001.mp4'");
}

TEST(StepProgressDetail, MentionsTheFreezeOnlyWhenThereIsOne) {
  EXPECT_EQ(stepProgressDetail(1, 3, 0, 4.04, 0), "Paso 1 de 3 (0.0s → 4.0s)");
  EXPECT_EQ(stepProgressDetail(2, 3, 10.26, 12, 1.16),
            "Paso 2 de 3 (10.3s → 12.0s) · pausa suave +1.2s para completar voz");
}

TEST(BrandCardWords, FallBacksOfTheIntroAndTheOutro) {
  BrandKitOptions kit;
  kit.brand_name = "Acme";
  kit.tagline = "Hecho con cariño";
  EXPECT_EQ(introCardWords("  Primeros pasos ", kit), (CardWords{"Primeros pasos", "Acme"}));
  EXPECT_EQ(introCardWords("   ", kit), (CardWords{"Acme", "Acme"}));  // no title: the brand on both lines
  EXPECT_EQ(outroCardWords(kit), (CardWords{"Acme", "Hecho con cariño"}));
  kit.brand_name = "  ";
  EXPECT_EQ(outroCardWords(kit), (CardWords{"Gracias por ver", "Hecho con cariño"}));
}

}  // namespace
}  // namespace korvel::render
