// The desktop's notice at the end of a long job: when there is one, and what it says.
#include "app/job_notices.h"

#include <gtest/gtest.h>

namespace korvel::app {
namespace {

TEST(JobEndNotice, OnlyLongJobsTheUserIsNotWatching) {
  const base::Error none;
  const struct {
    const char* job;
    double secs;
    base::Error err;
    bool focused;
    const char* title;  // nullptr: no notice
    const char* body;
  } cases[] = {
      {"RenderSegmentedVideo", 42.4, none, false, "Video final listo", "Terminó en 42 s."},
      {"RenderDubVideo", 185, none, false, "Video doblado listo", "Terminó en 3 min 05 s."},
      {"ExportEduGuide", 12, none, false, "Guía exportada", "Terminó en 12 s."},
      {"RenderSegmentedVideo", 10, none, false, nullptr, nullptr},  // not longer than 10 s
      {"RenderSegmentedVideo", 600, none, true, nullptr, nullptr},  // the user is looking at it
      {"GetStatus", 30, none, false, nullptr, nullptr},  // not a job
      {"StartRecording", 300, none, false, nullptr, nullptr},  // the user ends a recording: no news
      // A failure says why in its first line; a cancel says nothing.
      {"RenderSegmentedVideo", 20, base::Error("FFmpeg falló: disco lleno\nframe=  12 fps=0.0"), false,
       "El render del video falló", "FFmpeg falló: disco lleno"},
      {"GenerateDubVoices", 20, base::Error("cancelado", base::ErrorKind::Canceled), false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto n = JobEndNotice(c.job, c.secs, c.err, c.focused);
    if (!c.title) {
      EXPECT_FALSE(n.has_value()) << c.job << " " << c.secs;
      continue;
    }
    ASSERT_TRUE(n.has_value()) << c.job << " " << c.secs;
    EXPECT_EQ(n->tag, c.job);
    EXPECT_EQ(n->title, c.title);
    EXPECT_EQ(n->body, c.body);
  }
}

// Every job the studio logs as long, bar the recording the user ends, has its notice.
TEST(NotifiedJobs, RenderDubAndGuideJobs) {
  for (const char* job : {"RenderSegmentedVideo", "TranslateProjectDub", "GenerateDubVoices", "RenderDubVideo",
                          "GenerateEduGuide", "ExportEduGuide", "AnalyzeRecording", "GenerateNarration",
                          "PublishToKorvel", "StartAutopilot"}) {
    EXPECT_EQ(NotifiedJobs().count(job), 1u) << job;
  }
}

// A quick job never asks whether the window has the focus (a call to the window's thread).
TEST(NotifyJobEnds, AQuickJobAsksNothing) {
  platform::MethodTable methods = {{"RenderSegmentedVideo", [](const base::Json&) -> base::Result<base::Json> {
                                      return base::Json(1);
                                    }}};
  int asked = 0, told = 0;
  NotifyJobEnds(
      methods, [&] { return ++asked, false; }, [&](const JobNotice&) { ++told; });
  auto r = methods[0].handler(base::Json::array());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, base::Json(1));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace korvel::app
