// What the one-encode render shows and leaves: frames equal to the old look
// (steps cut from the recording, the held frame, the caption and the logo laid
// over the joined video), picture and sound together, jobs that never share
// or leave a work folder, and errors a user can read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <thread>

#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "base/text.h"
#include "media_check.h"
#include "render/assembler.h"
#include "render/brand_clip.h"
#include "render/overlay.h"
#include "render/step_args.h"
#include "support/test_support.h"

namespace korvel::render {
namespace {

using ::testing::IsEmpty;
using testing::TempDir;

constexpr int kW = 320, kH = 180;

SegmentInput step(int id, double start, double end, std::string caption, std::string audio = "") {
  SegmentInput s;
  s.id = id;
  s.start_sec = start;
  s.end_sec = end;
  s.caption = std::move(caption);
  s.audio_path = std::move(audio);
  return s;
}

// A 4 s recording cut into two steps; the first voice outlasts its picture
// by 0.6 s, so step 1 holds its last frame 0.75 s and step 2 starts at 2.75 s.
struct TwoStepProject {
  explicit TwoStepProject(const std::string& folder = "") {
    dir = folder.empty() ? root.path() : root.file(folder);
    EXPECT_FALSE(base::MkdirAll(base::JoinPath(dir, "audio")));
    testing::MakeTestVideo(file("raw_capture.mp4"), 4, kW, kH);
    testing::MakeTestWav(file("audio/seg_001.wav"), 2.6);
    check::MakeLogo(file("logo.png"), 64, 32);
  }
  std::string file(const std::string& name) const { return base::JoinPath(dir, name); }
  AssembleRequest request(const std::string& output, bool burn, bool watermark) const {
    AssembleRequest r;
    r.project_dir = dir;
    r.raw_video_path = file("raw_capture.mp4");
    r.output_file_name = output;
    r.burn_subtitles = burn;
    r.segments = {step(1, 0, 2, "Abre el menú Archivo", file("audio/seg_001.wav")), step(2, 2, 4, "Pulsa Guardar")};
    if (watermark) {
      BrandKitOptions kit;
      kit.enabled = true;
      kit.watermark_enabled = true;
      kit.logo_path = file("logo.png");
      kit.watermark_position = "top-right";
      kit.watermark_scale = 0.2;
      r.brand_kit = kit;
    }
    return r;
  }
  TempDir root;
  std::string dir;
};

AssembleResult render(const AssembleRequest& req) {
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  EXPECT_TRUE(r.ok()) << r.error().text();
  return r.ok() ? *r : AssembleResult{};
}

double frameDiff(const std::string& a, double ta, const std::string& b, double tb) {
  return check::MeanDiff(check::GreyFrame(a, ta, kW, kH), check::GreyFrame(b, tb, kW, kH));
}

TEST(OneEncodeRender, FramesMatchTheRecordingAndTheOldBurnedLook) {
  TwoStepProject p;
  const AssembleResult plain = render(p.request("plain.mp4", false, false));
  const AssembleResult burned = render(p.request("burned.mp4", true, true));
  ASSERT_FALSE(plain.video_path.empty());
  ASSERT_FALSE(burned.video_path.empty());
  EXPECT_DOUBLE_EQ(burned.total_duration_sec, 4.75);
  EXPECT_NEAR(check::Duration(burned.video_path), 4.75, 0.1);
  // Picture and sound end together: each step's sound is cut to its frames.
  auto streams = check::Streams(burned.video_path);
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_NEAR(streams[0].duration, streams[1].duration, 0.05);

  // Step boundaries: the steps are cut from the recording where they start,
  // and the held frame is step 1's last one.
  const std::string raw = p.file("raw_capture.mp4");
  const struct { double out, raw; } cuts[] = {{0.5, 0.5}, {1.9, 1.9}, {2.4, 1.967}, {2.9, 2.15}, {4.5, 3.75}};
  for (const auto& c : cuts) EXPECT_LT(frameDiff(plain.video_path, c.out, raw, c.raw), 4.0) << "at " << c.out;
  // A frame a few frames off is far away (the check can fail).
  EXPECT_GT(frameDiff(plain.video_path, 2.9, raw, 2.25), 4.5);
  EXPECT_GT(frameDiff(plain.video_path, 2.4, raw, 1.85), 4.5);

  // The old way: the caption and the logo laid over the joined video in one
  // more encode. The one-encode render must look the same.
  BrandKitOptions kit = *p.request("", true, true).brand_kit;
  const std::string reference = p.file("reference.mp4");
  testing::RunFFmpeg({"-i", plain.video_path, "-i", p.file("logo.png"), "-filter_complex",
                      BuildWatermarkOverlayFilter(1, "0:v", "v_wm", kW, kit) + ";[v_wm]" +
                          subtitlesFilter(plain.subtitles_path) + ",fps=30,format=yuv420p[v_final]",
                      "-map", "[v_final]", "-c:v", "libx264", "-preset", "veryfast", "-crf", "16", reference});
  for (double t : {0.5, 1.9, 2.4, 2.9, 4.5}) {
    EXPECT_LT(frameDiff(burned.video_path, t, reference, t), 2.0) << "at " << t;
    EXPECT_GT(frameDiff(burned.video_path, t, plain.video_path, t), 1.0) << "no caption or logo at " << t;
  }
  EXPECT_THAT(testing::EntriesStartingWith(p.dir, "render_tmp"), IsEmpty());
}

// A folder name may hold a backslash: it is part of the name here, and both
// the subtitles filter and the concat list must name the right files.
TEST(OneEncodeRender, AFolderWithABackslashRendersItsSubtitles) {
  TwoStepProject p("demo\\tutorial");
  const AssembleResult plain = render(p.request("plain.mp4", false, false));
  const AssembleResult burned = render(p.request("burned.mp4", true, false));
  ASSERT_FALSE(burned.video_path.empty());
  EXPECT_NEAR(check::Duration(burned.video_path), 4.75, 0.1);
  EXPECT_GT(frameDiff(burned.video_path, 0.5, plain.video_path, 0.5), 1.0) << "the caption is missing";
}

TEST(OneEncodeRender, TwoRendersOfOneProjectAtOnceAreBothWhole) {
  TwoStepProject p;
  std::vector<base::Result<AssembleResult>> results(2, base::Result<AssembleResult>(AssembleResult{}));
  std::thread other([&] {
    results[1] = Assembler().AssembleSegments(base::Context::Background(), p.request("", true, true));
  });
  results[0] = Assembler().AssembleSegments(base::Context::Background(), p.request("", true, true));
  other.join();
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r->video_path, p.file("tutorial_final.mp4"));
    EXPECT_NEAR(check::Duration(r->video_path), r->total_duration_sec, 0.1);
  }
  EXPECT_EQ(check::Streams(p.file("tutorial_final.mp4")).size(), 2u);
  EXPECT_THAT(testing::EntriesStartingWith(p.dir, "render_tmp"), IsEmpty());
}

// A small file system of its own (root only; skipped elsewhere).
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size) {
    EXPECT_FALSE(base::MkdirAll(path_));
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  TempDir root_;
  std::string path_ = root_.file("disk");
  bool mounted_ = false;
};

TEST(OneEncodeRender, AFullDiskSaysSoAndLeavesNothing) {
  SmallDisk disk("160k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  TwoStepProject source;
  AssembleRequest req = source.request("", true, false);
  req.project_dir = disk.path();  // the recording and the voices stay outside
  auto r = Assembler().AssembleSegments(base::Context::Background(), req);
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error().text(), ::testing::MatchesRegex("error renderizando segmento [12]: no queda espacio en el "
                                                        "disco en .*/render_tmp-[A-Za-z0-9]{6}"));
  EXPECT_FALSE(base::PathExists(base::JoinPath(disk.path(), "tutorial_final.mp4")));
  EXPECT_THAT(testing::EntriesStartingWith(disk.path(), "render_tmp"), IsEmpty());
}

// A failure at the very end leaves the earlier good video as it was.
TEST(OneEncodeRender, AFailedRenderNeverReplacesTheFinalVideo) {
  TwoStepProject p;
  const AssembleResult good = render(p.request("", false, false));
  ASSERT_FALSE(good.video_path.empty());
  const int64_t size = base::FileSize(good.video_path);
  // A voice that is not a sound file: the sound of step 1 cannot be made.
  testing::WriteFile(p.file("audio/seg_001.wav"), "RIFF but not a sound");
  auto r = Assembler().AssembleSegments(base::Context::Background(), p.request("", false, false));
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(base::StartsWith(r.error().text(), "error renderizando segmento 1: exit status ")) << r.error().text();
  EXPECT_LT(r.error().text().size(), 300u);
  EXPECT_EQ(base::FileSize(good.video_path), size);
  EXPECT_EQ(check::Streams(good.video_path).size(), 2u);
  EXPECT_THAT(testing::EntriesStartingWith(p.dir, "render_tmp"), IsEmpty());
}

}  // namespace
}  // namespace korvel::render
