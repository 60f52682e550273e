// One cancellable job at a time: what a second start, a replacement, a cancel
// and the end of a job do to the slot and to the jobs' contexts.
#include "app/job_slot.h"

#include <gmock/gmock.h>

namespace korvel::app {
namespace {

// Parent of the jobs' contexts. Nothing here cancels it, so a context that is done was ended by
// its slot or its handle.
const base::Context bg = base::Context::Background();

TEST(JobSlot, ASecondStartIsRefusedUntilTheFirstEnds) {
  JobSlot slot;
  auto first = slot.TryStart(bg, "render");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(slot.runningKind(), "render");
  EXPECT_FALSE(slot.TryStart(bg, "análisis").has_value());
  EXPECT_FALSE(first->ctx().Done()) << "a refused start touches the running job";
  // Copied before the handle goes, so the context can still be examined after the job has ended.
  base::Context firstCtx = first->ctx();
  first.reset();
  EXPECT_TRUE(firstCtx.Done()) << "the job's context ends with its handle";
  EXPECT_EQ(slot.runningKind(), "");
  EXPECT_TRUE(slot.TryStart(bg, "análisis").has_value());
}

// Cancelling only asks the job to stop. The slot is freed when the handle is destroyed, so a new
// job can't overlap with one that is still cleaning up.
TEST(JobSlot, CancelStopsTheJobOnceAndTheSlotStaysBusyUntilItEnds) {
  JobSlot slot;
  EXPECT_FALSE(slot.Cancel()) << "nothing runs";
  auto job = slot.TryStart(bg, "render");
  ASSERT_TRUE(job.has_value());
  // The condition is given the kind of the running job; "render" doesn't match, so nothing is
  // cancelled.
  EXPECT_FALSE(slot.CancelIf([](const std::string& kind) { return kind == "análisis"; }));
  EXPECT_FALSE(job->cancelled());
  EXPECT_TRUE(slot.Cancel());
  EXPECT_TRUE(job->ctx().Done());
  EXPECT_TRUE(job->ctx().Err().isCanceled());
  EXPECT_TRUE(job->cancelled());
  EXPECT_FALSE(slot.Cancel()) << "cancelled already";
  EXPECT_FALSE(slot.TryStart(bg).has_value()) << "the cancelled job is still winding down";
  job.reset();
  EXPECT_TRUE(slot.TryStart(bg).has_value());
}

// Replace cancels the running job and takes the slot at once, so two handles exist for a while.
// The older one must not free the slot when it ends.
TEST(JobSlot, AReplacedJobEndsWithoutFreeingItsSuccessor) {
  JobSlot slot;
  JobSlot::Job first = slot.Replace(bg, "traducción");
  JobSlot::Job second = slot.Replace(bg, "voces");
  EXPECT_TRUE(first.ctx().Done());
  EXPECT_TRUE(first.cancelled());
  EXPECT_FALSE(second.ctx().Done());
  first = JobSlot::Job();  // the replaced job ends
  EXPECT_EQ(slot.runningKind(), "voces");
  EXPECT_FALSE(second.ctx().Done());
  EXPECT_TRUE(slot.Cancel());
  EXPECT_TRUE(second.ctx().Done());
}

// Hold stores a cancel function and returns no handle, so there is no end of job to wait for:
// cancelling frees the slot immediately.
TEST(JobSlot, AHeldCancelIsCalledOnceWhenCancelledOrReplaced) {
  JobSlot slot;
  std::vector<std::string> calls;
  slot.Hold([&] { calls.push_back("first"); });
  slot.Hold([&] { calls.push_back("second"); });  // replaces, cancelling the first
  EXPECT_TRUE(slot.Cancel());
  EXPECT_FALSE(slot.Cancel());
  EXPECT_THAT(calls, ::testing::ElementsAre("first", "second"));
  EXPECT_TRUE(slot.TryStart(bg).has_value()) << "a cancelled held job frees the slot";
}

TEST(ProjectJobs, OneJobPerProjectAndCancelByKind) {
  ProjectJobs jobs;
  auto render = jobs.Start("/p/a", bg, "render");
  ASSERT_TRUE(render.ok());
  auto other = jobs.Start("/p/b", bg, "render de doblaje");
  ASSERT_TRUE(other.ok()) << "another project is free";
  // The refusal names the kind already running, "render", and not the one being asked for.
  auto refused = jobs.Start("/p/a", bg, "análisis");
  EXPECT_EQ(refused.error().text(), BusyProjectMessage("render"));
  EXPECT_EQ(
      refused.error().text(),
      "ya hay un trabajo en curso en este proyecto (render): espera a que termine o cancélalo antes de iniciar otro");

  // Applied across all projects: it stops the render in /p/a, while "render de doblaje" in /p/b is
  // a different kind and goes on.
  EXPECT_TRUE(jobs.CancelIf([](const std::string& kind) { return kind == "render"; }));
  EXPECT_TRUE(render->ctx().Done());
  EXPECT_FALSE(other->ctx().Done()) << "the dub render has its own stop";
}

TEST(EndedByUser, OnlyAFailedJobStoppedThroughItsSlotReadsAsCancelled) {
  JobSlot slot;
  auto job = slot.TryStart(bg, "render");
  ASSERT_TRUE(job.has_value());
  // Carries both a value and an error, as a job does when it fails partway. The text is what a
  // killed process leaves, which would mean little to a user who pressed cancel.
  const base::Result<int> failed(7, base::Error("error renderizando segmento 1: signal: killed"));
  EXPECT_EQ(EndedByUser(failed, *job, "renderizado cancelado por el usuario").error().text(),
            "error renderizando segmento 1: signal: killed")
      << "not cancelled: the failure stays";
  slot.Cancel();
  auto ended = EndedByUser(failed, *job, "renderizado cancelado por el usuario");
  EXPECT_EQ(ended.error().text(), "renderizado cancelado por el usuario");
  EXPECT_TRUE(ended.error().isCanceled());
  EXPECT_EQ(ended.value(), 7) << "the partial value is kept";
  // The slot is already cancelled here, but the result is a success: a cancel that comes too late
  // doesn't turn finished work into an error.
  EXPECT_TRUE(EndedByUser(base::Result<int>(3), *job, "x").ok()) << "a job that finished keeps its success";
}

}  // namespace
}  // namespace korvel::app
