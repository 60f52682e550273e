// A recording edited by step, rendered with the real FFmpeg: 60 s of test
// picture that carries its own frame number (twelve black-or-white blocks
// along the top), six steps of 10 s, two of them cut by 5 s, one split, one
// deleted, one moved and one covered by a solid box. The tutorial, a dub made
// before the edits and the guide's screenshots all follow the edits: every
// frame of the outputs is the frame of the recording it should be, no frame
// of a cut or a deleted step shows, the box covers its region on every frame
// of its stretch, and each subtitle cue plays over its own step.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "base/context.h"
#include "base/files.h"
#include "base/json.h"
#include "dubbing/service.h"
#include "eduguide/generator.h"
#include "media/ffmpeg.h"
#include "project/dub_folders.h"
#include "project/edit_history.h"
#include "project/script_file.h"
#include "render/assembler.h"
#include "support/media_check.h"
#include "support/test_support.h"

namespace korvel {
namespace {

namespace check = testing::check;

constexpr int kW = 320, kH = 240, kBits = 12, kBlock = 16;
// The box, in pixels of the recording's frame: x 0.5..0.8, y 0.4..0.7.
constexpr int kBoxX0 = 160, kBoxX1 = 256, kBoxY0 = 96, kBoxY1 = 168;

// 60 s at 30 fps; frame n shows n in binary in the top row of blocks.
void makeNumberedRecording(const std::string& path) {
  testing::RunFFmpeg({"-y",
                      "-f",
                      "lavfi",
                      "-i",
                      "testsrc=size=320x240:rate=30:duration=60",
                      "-f",
                      "lavfi",
                      "-i",
                      "color=c=black:size=192x16:rate=30:duration=60",
                      "-filter_complex",
                      "[1:v]format=gray,geq=lum='if(mod(floor(N/pow(2,floor(X/16))),2),255,0)'[bits];"
                      "[0:v][bits]overlay=0:0,format=yuv420p",
                      "-c:v",
                      "libx264",
                      "-preset",
                      "veryfast",
                      "-crf",
                      "12",
                      "-g",
                      "30",
                      path});
}

// Every frame of a video as grey bytes of the crop w×h at x,y.
std::vector<std::string> greyCrops(const std::string& video, int w, int h, int x, int y, const std::string& tmp) {
  testing::RunFFmpeg(
      {"-y", "-i", video, "-vf", fmt::format("crop={}:{}:{}:{},format=gray", w, h, x, y), "-f", "rawvideo", tmp});
  std::ifstream in(tmp, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> frames;
  for (size_t at = 0; at + static_cast<size_t>(w * h) <= all.size(); at += static_cast<size_t>(w * h)) {
    frames.push_back(all.substr(at, static_cast<size_t>(w * h)));
  }
  return frames;
}

// The recording's frame number each frame of `video` shows.
std::vector<int> sourceFrames(const std::string& video, const std::string& tmp) {
  std::vector<int> out;
  for (const std::string& strip : greyCrops(video, kBits * kBlock, kBlock, 0, 0, tmp)) {
    int n = 0;
    for (int b = 0; b < kBits; ++b) {
      if (static_cast<unsigned char>(strip[8 * kBits * kBlock + b * kBlock + 8]) > 128) n |= 1 << b;
    }
    out.push_back(n);
  }
  return out;
}

// The brightest pixel of the box's region, shrunk by two pixels (the edges of
// a 4:2:0 picture mix their colour with the neighbours').
int brightestInBox(const std::string& crop) {
  int most = 0;
  const int w = kBoxX1 - kBoxX0, h = kBoxY1 - kBoxY0;
  for (int y = 2; y < h - 2; ++y) {
    for (int x = 2; x < w - 2; ++x)
      most = std::max(most, static_cast<int>(static_cast<unsigned char>(crop[y * w + x])));
  }
  return most;
}

// The recording's frames the edited steps show, in playing order.
struct Range {
  int from, to;  // [from, to)
};
const std::vector<std::vector<Range>> kEditedSteps = {
    {{600, 900}},  // step 3, moved first
    {{0, 300}},  // step 1, with the box from 2 s to 8 s
    {{300, 360}, {510, 600}},  // step 2 without 12..17 s
    {{900, 990}, {1140, 1200}},  // step 4 without 33..38 s
    {{1200, 1350}},  // step 5 up to the split at 45 s
    {{1350, 1500}},  // its second part; step 6 deleted
};

std::vector<int> expectedFrames() {
  std::vector<int> out;
  for (const auto& step : kEditedSteps) {
    for (const Range& r : step) {
      for (int n = r.from; n < r.to; ++n) out.push_back(n);
    }
  }
  return out;
}

// Where the expected frames of step k start in the output.
std::vector<int> stepStarts() {
  std::vector<int> starts;
  int at = 0;
  for (const auto& step : kEditedSteps) {
    starts.push_back(at);
    for (const Range& r : step) at += r.to - r.from;
  }
  starts.push_back(at);
  return starts;
}

bool cutOrDeleted(int n) { return (n >= 360 && n < 510) || (n >= 990 && n < 1140) || n >= 1500; }

// The frames of a rendered video against the edited steps: the same count
// within a frame, every frame the expected one, none from a cut or a deleted
// step, and the box black over its region where the recording's 2..8 s play.
void expectEditedPicture(const std::string& video, const std::string& tmp, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<int> got = sourceFrames(video, tmp);
  const std::vector<int> want = expectedFrames();
  ASSERT_NEAR(static_cast<double>(got.size()), static_cast<double>(want.size()), 1);
  int wrong = 0;
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    EXPECT_FALSE(cutOrDeleted(got[i])) << "frame " << i << " shows recording frame " << got[i];
    if (got[i] != want[i] && ++wrong <= 5) ADD_FAILURE() << "frame " << i << ": " << got[i] << ", want " << want[i];
  }
  const std::vector<std::string> boxes = greyCrops(video, kBoxX1 - kBoxX0, kBoxY1 - kBoxY0, kBoxX0, kBoxY0, tmp);
  ASSERT_EQ(boxes.size(), got.size());
  int covered = 0, open = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] >= 60 && got[i] < 240) {
      ++covered;
      EXPECT_LE(brightestInBox(boxes[i]), 40) << "frame " << i << " (recording frame " << got[i] << ")";
    } else if (got[i] < 30 || (got[i] >= 270 && got[i] < 300)) {
      ++open;
      EXPECT_GT(brightestInBox(boxes[i]), 150) << "no box on recording frame " << got[i];
    }
  }
  EXPECT_EQ(covered, 180);
  EXPECT_GT(open, 0);
}

struct Cue {
  double start, end;
  std::string text;
};
double srtSeconds(const std::string& t) {
  int h, m, s, ms;
  std::sscanf(t.c_str(), "%d:%d:%d%*c%d", &h, &m, &s, &ms);
  return h * 3600 + m * 60 + s + ms / 1000.0;
}
std::vector<Cue> readCues(const std::string& path) {
  std::vector<Cue> cues;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(" --> ") == std::string::npos) continue;
    Cue c;
    c.start = srtSeconds(line.substr(0, line.find(" --> ")));
    c.end = srtSeconds(line.substr(line.find(" --> ") + 5));
    std::getline(in, c.text);
    cues.push_back(c);
  }
  return cues;
}

class EditedProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    makeNumberedRecording(dir.file("raw_capture.mp4"));
    project::Script script;
    script.title = "Informe de ventas";
    for (int i = 0; i < 6; ++i) {
      project::ScriptStep s;
      s.id = i + 1;
      s.start_sec = i * 10;
      s.end_sec = i * 10 + 10;
      s.narration = fmt::format("Narración del paso {}", i + 1);
      s.caption = fmt::format("Paso {}", i + 1);
      script.segments.push_back(s);
    }
    ASSERT_FALSE(project::SaveScript(dir.path(), script));
    original = script;
  }

  void edit(const std::string& kind, int step, auto set) {
    project::ScriptEdit e;
    e.kind = kind;
    e.step = step;
    set(e);
    auto made = project::EditStoredScript(dir.path(), e);
    ASSERT_TRUE(made.ok()) << made.error().text();
    ASSERT_EQ(made.value(), project::EditFault::None) << kind;
  }

  void makeTheEdits() {
    edit("cut", 1, [](auto& e) { e.start_sec = 12, e.end_sec = 17; });
    edit("cut", 3, [](auto& e) { e.start_sec = 33, e.end_sec = 38; });
    edit("split", 4, [](auto& e) { e.at_sec = 45; });
    edit("delete", 6, [](auto&) {});
    edit("move", 2, [](auto& e) { e.to_step = 0; });
    edit("redact", 1,
         [](auto& e) { e.start_sec = 2, e.end_sec = 8, e.x = 0.5, e.y = 0.4, e.width = 0.3, e.height = 0.3; });
  }

  testing::TempDir dir;
  project::Script original;
};

TEST_F(EditedProjectTest, TheTutorialADubAndTheGuideFollowTheEdits) {
  const base::Context ctx = base::Context::Background();
  // A dub made before the edits, of the six steps as recorded, without voices.
  dubbing::Service dubs(nullptr, nullptr);
  dubbing::DubProject dub;
  dub.project_dir = dir.path();
  dub.target_language = "en";
  dub.sync_mode = "freeze";
  for (const auto& s : original.segments) {
    dub.segments.push_back({s.id, s.start_sec, s.end_sec, s.narration, s.caption, "Narration " + std::to_string(s.id),
                            "Step " + std::to_string(s.id), "", 0});
  }
  ASSERT_FALSE(dubs.SaveDub(dub));

  makeTheEdits();
  auto script = project::LoadProjectScript(dir.path());
  ASSERT_TRUE(script.ok());
  ASSERT_EQ(script->segments.size(), 6u);

  // The tutorial, from the steps as the page receives and sends them.
  render::AssembleRequest req;
  req.project_dir = dir.path();
  req.raw_video_path = dir.file("raw_capture.mp4");
  req.burn_subtitles = true;
  for (const auto& s : script->segments) req.segments.push_back(render::SegmentInput::fromJson(s.toJson()).value());
  // Made in runs of consecutive steps (the steps that follow one another in
  // the recording share one FFmpeg) and a step apiece: the same frames.
  req.output_file_name = "runs.mp4";
  auto inRuns = render::Assembler(media::DetectFFmpeg, render::RenderShare{1, 2}).AssembleSegments(ctx, req, nullptr);
  ASSERT_TRUE(inRuns.ok()) << inRuns.error().text();
  expectEditedPicture(inRuns->video_path, dir.file("strip.raw"), "tutorial in runs");
  req.output_file_name = "";
  auto rendered = render::Assembler(media::DetectFFmpeg, render::RenderShare{6, 1}).AssembleSegments(ctx, req, nullptr);
  ASSERT_TRUE(rendered.ok()) << rendered.error().text();
  EXPECT_NEAR(rendered->total_duration_sec, 40, 1e-9) << "10 + 10 + 5 + 5 + 5 + 5";
  EXPECT_NEAR(check::Duration(rendered->video_path), 40, 1.0 / 30 + 0.01);
  expectEditedPicture(rendered->video_path, dir.file("strip.raw"), "tutorial");

  // Each cue plays over its own step: its middle frame is one of the step's.
  const std::vector<Cue> cues = readCues(dir.file("subtitles.srt"));
  const std::vector<std::string> captions = {"Paso 3", "Paso 1", "Paso 2", "Paso 4", "Paso 5"};
  ASSERT_EQ(cues.size(), captions.size()) << "the split's second part has no caption yet";
  const std::vector<int> starts = stepStarts();
  const std::vector<int> frames = sourceFrames(rendered->video_path, dir.file("strip.raw"));
  for (size_t k = 0; k < cues.size(); ++k) {
    EXPECT_EQ(cues[k].text, captions[k]);
    EXPECT_NEAR(cues[k].start, starts[k] / 30.0, 0.02) << captions[k];
    EXPECT_NEAR(cues[k].end, starts[k + 1] / 30.0, 0.02) << captions[k];
    const int middle = static_cast<int>((cues[k].start + cues[k].end) / 2 * 30);
    bool inStep = false;
    for (const Range& r : kEditedSteps[k]) inStep = inStep || (frames[middle] >= r.from && frames[middle] < r.to);
    EXPECT_TRUE(inStep) << captions[k] << " over recording frame " << frames[middle];
  }

  // The dub follows the edited script: its order, its cuts and its box.
  dubbing::RenderRequest dubReq;
  dubReq.project_dir = dir.path();
  dubReq.target_language = "en";
  dubReq.sync_mode = "freeze";
  auto dubbed = dubs.RenderDub(ctx, dubReq, nullptr);
  ASSERT_TRUE(dubbed.ok()) << dubbed.error().text();
  EXPECT_EQ(dubbed->segments_count, 6);
  EXPECT_NEAR(dubbed->total_duration_sec, 40, 1e-9);
  expectEditedPicture(dubbed->video_path, dir.file("strip.raw"), "dub");
  auto vtt = base::ReadFile(dubbed->subtitles_vtt_path);
  ASSERT_TRUE(vtt.ok());
  EXPECT_LT(vtt->find("Step 3"), vtt->find("Step 1")) << *vtt;
  EXPECT_EQ(vtt->find("Step 6"), std::string::npos) << "the deleted step has no cue";

  // The guide's screenshots: the boxed step's is covered, the others are not.
  eduguide::Generator guides(nullptr);
  eduguide::GenerateRequest g;
  g.project_dir = dir.path();
  g.language = "es";
  auto guide = guides.Generate(ctx, g, nullptr);
  ASSERT_TRUE(guide.ok()) << guide.error().text();
  ASSERT_EQ(guide->steps.size(), 6u);
  for (size_t k = 0; k < guide->steps.size(); ++k) {
    const auto& step = guide->steps[k];
    ASSERT_FALSE(step.screenshot_path.empty()) << k;
    const std::string grey = check::GreyFrame(step.screenshot_path, 0, kW, kH);
    ASSERT_EQ(grey.size(), static_cast<size_t>(kW * kH));
    std::string crop;
    for (int y = kBoxY0; y < kBoxY1; ++y) crop += grey.substr(y * kW + kBoxX0, kBoxX1 - kBoxX0);
    if (k == 1) {
      EXPECT_NEAR(step.timestamp_sec, 4.5, 1e-9);
      EXPECT_LE(brightestInBox(crop), 40) << "the boxed step's screenshot";
    } else {
      EXPECT_GT(brightestInBox(crop), 150) << "step " << k;
    }
  }
  EXPECT_NEAR(guide->steps[2].timestamp_sec, 17.25, 1e-9) << "45 % into the cut picture of step 2: 12..17 s left out";
}

}  // namespace
}  // namespace korvel
