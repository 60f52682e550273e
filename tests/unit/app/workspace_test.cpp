// Project folders on disk: the list the page shows, deleting, loading the
// script with its narration clips re-attached, saving it, and the dub folders.
#include "app/workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "base/timefmt.h"
#include "project/dub_folders.h"
#include "project/folder.h"
#include "project/script_file.h"
#include "support/home_fixture.h"
#include "support/wav_bytes.h"

namespace korvel::app {
namespace {

using base::Json;

// Sets access and modification time to the whole second t. The ASSERT returns from this helper
// only, so a failure is recorded but the calling test goes on.
void setModified(const std::string& path, std::time_t t) {
  struct timeval times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// Turns local calendar values into a time stamp. Years count from 1900 and months from 0, so
// January 2025 is stored as 125 and 0. The -1 lets mktime work out daylight saving, without which
// a summer time could be off by an hour.
std::time_t localTime(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

using WorkspaceTest = testing::HomeFixture;

TEST_F(WorkspaceTest, ListsOnlyFoldersWithTheRecordingNewestNameFirst) {
  // 1048576 bytes is exactly 1 MiB, which makes raw_size_mb 1.0; the 524288 bytes of the proxy
  // below give 0.5.
  std::string full = makeProject("20250114-093000", 1048576);
  testing::WriteFile(base::JoinPath(full, "proxy_ai.mp4"), std::string(524288, 'p'));
  testing::WriteFile(base::JoinPath(full, "script.json"), R"({"title":"  Mi tutorial  ","segments":[]})");
  testing::WriteFile(base::JoinPath(full, "audio", "seg_001.wav"), testing::WavBytes(24000, 2400));
  // One byte is enough for each of these, because the list only reports whether they exist. The
  // two dub scripts are what makes "es" and "de" listed.
  for (const char* f :
       {"tutorial_final.mp4", "recipe.json", "guide/edu_guide.json", "guide/guia_paso_a_paso.pdf", "webcam_raw.mp4",
        "track_mic.m4a", "track_system.m4a", "dubs/es/dub_script.json", "dubs/de/dub_script.json"}) {
    testing::WriteFile(base::JoinPath(full, f), "x");
  }
  ASSERT_TRUE(base::MkdirAll(base::JoinPath(full, "dubs", "fr")).ok());  // no dub inside: not listed
  testing::WriteFile(base::JoinPath(full, "events.json"),
                     R"({"screen_width":1920,"screen_height":1080,"fps":30,"events":[{"t":1},{"t":2},{"t":3}]})");
  // The displayed creation date comes from the recording's modification time, so it is set to a
  // known local minute.
  setModified(base::JoinPath(full, "raw_capture.mp4"), localTime(2025, 1, 14, 9, 30));

  std::string bare = makeProject("20250115-101500");
  testing::WriteFile(base::JoinPath(bare, "script.json"), "{not json");
  testing::WriteFile(base::JoinPath(bare, "events.json"), "{broken");
  ASSERT_TRUE(base::MkdirAll(base::JoinPath(bare, "audio")).ok());  // empty: no audio
  makeProject("Demo");
  // Without raw_capture.mp4 a folder is not a project, so this newest name must not appear.
  ASSERT_TRUE(base::MkdirAll(base::JoinPath(projects, "20250116-000000")).ok());  // failed recording
  testing::WriteFile(base::JoinPath(projects, "20250117-000000"), "a plain file");

  auto listed = ListProjects();
  ASSERT_TRUE(listed.ok()) << listed.error().text();
  ASSERT_EQ(listed->size(), 3u);
  // Names are compared as plain text in descending order, and "D" sorts after the digits, so
  // "Demo" comes before both dated folders.
  EXPECT_EQ((*listed)[0].name, "Demo");
  EXPECT_EQ((*listed)[1].name, "20250115-101500");
  EXPECT_EQ((*listed)[2].name, "20250114-093000");

  const ProjectSummary& p = (*listed)[2];
  EXPECT_EQ(p.title, "Mi tutorial");
  EXPECT_EQ(p.created_at, "14/01/2025 09:30");
  EXPECT_EQ(p.project_dir, full);
  EXPECT_EQ(p.raw_video_path, base::JoinPath(full, "raw_capture.mp4"));
  EXPECT_EQ(p.final_video_path, base::JoinPath(full, "tutorial_final.mp4"));
  EXPECT_EQ(p.raw_size_mb, 1.0);
  EXPECT_EQ(p.proxy_size_mb, 0.5);
  EXPECT_TRUE(p.has_script && p.has_audio && p.has_final && p.has_recipe && p.has_edu_guide && p.has_pdf &&
              p.has_webcam && p.has_mic_track && p.has_system_track);
  EXPECT_EQ(p.clicks_count, 3);
  // Sorted by code, not in the order written, and without the empty "fr" folder.
  EXPECT_EQ(p.dub_languages, (std::vector<std::string>{"de", "es"}));

  // A bare project: a damaged script still counts as a script, without a title;
  // unreadable events count no clicks; optional keys are left out.
  Json j = (*listed)[1].toJson();
  // Compares the whole object, so an extra key fails as well: title, final_video_path,
  // clicks_count and dub_languages have to be absent here. The creation date is copied from the
  // answer because this recording's time was not set. The size comes from the 16 bytes makeProject
  // writes by default, and the proxy path is given even though no such file exists.
  Json want = {{"name", "20250115-101500"},
               {"created_at", j["created_at"]},
               {"project_dir", bare},
               {"raw_video_path", base::JoinPath(bare, "raw_capture.mp4")},
               {"proxy_video_path", base::JoinPath(bare, "proxy_ai.mp4")},
               {"raw_size_mb", 16.0 / 1048576},
               {"proxy_size_mb", 0},
               {"has_script", true},
               {"has_audio", false},
               {"has_final", false},
               {"has_recipe", false},
               {"has_edu_guide", false},
               {"has_pdf", false},
               {"has_webcam", false},
               {"has_mic_track", false},
               {"has_system_track", false}};
  EXPECT_EQ(j, want) << j.dump(2);
}

// Rewrites a file in place (same inode), as an editor saving over it may.
void overwrite(const std::string& path, const std::string& data) {
  // Truncating keeps the inode, so only size and time can differ afterwards. Writing a new file
  // and renaming it over the old one would change the identity too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

// Returns a value, so it has to use EXPECT: the ASSERT macros only work in functions returning
// void.
std::time_t modifiedAt(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

// The list keeps what it read of each project between listings; any edit of
// the files it read shows in the next listing, whichever of the file's
// modification time, size or identity the edit changed.
// FreshSameStamp: a file written moments ago is rewritten in place with the
// same size and its exact modification time put back, as two saves within one
// tick of the file system's clock would leave it.
enum class Edit { SameTimeInPlace, LaterSameSize, SameTimeReplaced, Removed, FreshSameStamp };

// Each case lists once so that the project is remembered, makes one kind of edit, and lists again.
// The second listing must show the new title, click count or missing script.
TEST_F(WorkspaceTest, AnEditedScriptOrClickLogShowsInTheNextListing) {
  using enum Edit;
  // The edited logs are tuned to this length. Replacing {"t":3}, seven characters, by a 7 padded
  // with blanks keeps the size, but the log no longer decodes and counts 0. Replacing it by { },{
  // } also takes seven characters and gives four events.
  const std::string events3 = R"({"events":[{"t":1},{"t":2},{"t":3}]})";
  const struct {
    const char* what;
    const char* file;
    std::string before, after;
    Edit how;
    std::string title;
    int clicks;
    bool has_script;
  } cases[] = {
      {"longer title, time kept", "script.json", R"({"title":"Uno"})", R"({"title":"Tres"})", SameTimeInPlace, "Tres",
       3, true},
      {"same size, later time", "script.json", R"({"title":"Uno"})", R"({"title":"Dos"})", LaterSameSize, "Dos", 3,
       true},
      {"same size and time, replaced", "script.json", R"({"title":"Uno"})", R"({"title":"Dos"})", SameTimeReplaced,
       "Dos", 3, true},
      {"damaged script", "script.json", R"({"title":"Uno"})", R"({"title":"Uno",})", SameTimeInPlace, "", 3, true},
      {"script removed", "script.json", R"({"title":"Uno"})", "", Removed, "", 3, false},
      {"fewer clicks, time kept", "events.json", events3, R"({"events":[{"t":1}]})", SameTimeInPlace, "Uno", 1, true},
      {"same size, later time", "events.json", events3, R"({"events":[{"t":1},{"t":2},   7   ]})", LaterSameSize, "Uno",
       0, true},
      {"same size and time, replaced", "events.json", events3, R"({"events":[{"t":1},{"t":2},{ },{ }]})",
       SameTimeReplaced, "Uno", 4, true},
      {"log removed", "events.json", events3, "", Removed, "Uno", 0, true},
      {"rewritten within a tick", "script.json", R"({"title":"Uno"})", R"({"title":"Dos"})", FreshSameStamp, "Dos", 3,
       true},
      {"rewritten within a tick", "events.json", events3, R"({"events":[{"t":1},{"t":2},{ },{ }]})", FreshSameStamp,
       "Uno", 4, true},
  };
  // Numbers the project folders, one for each case.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.what);
    // A folder of its own each time: a reused name could meet a reused inode.
    std::string dir = makeProject("2025011" + std::to_string(++n) + "-093000");
    testing::WriteFile(base::JoinPath(dir, "script.json"), R"({"title":"Uno"})");
    testing::WriteFile(base::JoinPath(dir, "events.json"), events3);
    const std::string path = base::JoinPath(dir, c.file);
    testing::WriteFile(path, c.before);
    // A minute back, so that the stamp is clearly older than the listing and the case tests only
    // its own kind of edit.
    const std::time_t was = modifiedAt(path) - 60;
    struct stat fresh {};
    // Taken before the first listing: the fresh case later puts back exactly these times,
    // nanoseconds included.
    ASSERT_EQ(::stat(path.c_str(), &fresh), 0);
    // The fresh case keeps its recent time, because the short age of the file is the very thing it
    // tests.
    if (c.how != FreshSameStamp) setModified(path, was);

    auto first = ListProjects();
    ASSERT_TRUE(first.ok() && first->size() == 1u);
    EXPECT_EQ((*first)[0].title, "Uno");
    // All cases begin from the same answer, "Uno" and 3 clicks, so a stale second listing would
    // show these values.
    EXPECT_EQ((*first)[0].clicks_count, 3);

    switch (c.how) {
      case SameTimeInPlace:
        // The time is put back, so the changed length is what gives the edit away; these cases all
        // change the size.
        overwrite(path, c.after);
        setModified(path, was);
        break;
      case LaterSameSize:
        // Guards the case table: with unequal lengths the size would reveal the edit and the case
        // would no longer test the time.
        ASSERT_EQ(c.before.size(), c.after.size());
        overwrite(path, c.after);
        setModified(path, was + 1);
        break;
      case SameTimeReplaced: {
        ASSERT_EQ(c.before.size(), c.after.size());
        std::string fresh = path + ".new";
        testing::WriteFile(fresh, c.after);
        // Set before the rename, which leaves the file's modification time alone. The file then
        // arrives with the old size and time and differs only in its inode.
        setModified(fresh, was);
        ASSERT_EQ(::rename(fresh.c_str(), path.c_str()), 0);
        break;
      }
      case Removed:
        ASSERT_FALSE(base::RemoveFile(path));
        break;
      case FreshSameStamp: {
        ASSERT_EQ(c.before.size(), c.after.size());
        overwrite(path, c.after);
        // utimensat is needed here because setModified works in whole seconds and would not
        // restore the exact stamp.
        const struct timespec times[2] = {fresh.st_atim, fresh.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        break;
      }
    }
    auto second = ListProjects();
    ASSERT_TRUE(second.ok() && second->size() == 1u);
    EXPECT_EQ((*second)[0].title, c.title);
    EXPECT_EQ((*second)[0].clicks_count, c.clicks);
    EXPECT_EQ((*second)[0].has_script, c.has_script);
    // Removed so that the next case again finds a single project in the list.
    ASSERT_FALSE(base::RemoveAll(dir));
  }
}

// A studio started anew lists from the index file: the count of an unchanged
// click log comes from there, not from the log (here its text was changed
// behind an unchanged stamp, which only reading it would show). A project
// changed since, or an index that is damaged, is read again, so neither ever
// shows what the files no longer say. A path spelled anew stands for a new
// process: this process's list has not seen it.
TEST_F(WorkspaceTest, AFirstListingTakesUnchangedProjectsFromTheIndexAndNeverStaleOrDamagedOnes) {
  // Grows by "/." at each call, which still names the same folder but is a path this process has
  // not listed before. Only the index file can then supply remembered values.
  std::string spelled = projects;
  const std::string index = home.file("index/project_list.index");
  auto listAnew = [&] {
    spelled += "/.";
    auto list = ListProjectsIn(spelled, index);
    EXPECT_TRUE(list.ok());
    return list.ok() ? *list : std::vector<ProjectSummary>{};
  };
  const std::string events = base::JoinPath(makeProject("20250118-080000"), "events.json");
  const std::string script = base::JoinPath(projects, "20250118-080000", "script.json");
  testing::WriteFile(events, R"({"events":[{"t":1},{"t":2},{"t":3}]})");
  testing::WriteFile(script, R"({"title":"Uno"})");
  const std::time_t was = modifiedAt(events) - 60;
  // The files and the folder all get an old time, and only after everything is written, since
  // creating a file would renew the folder's time.
  for (const auto& f : {events, script, base::JoinPath(projects, "20250118-080000")}) setModified(f, was);
  ASSERT_EQ(listAnew().at(0).clicks_count, 3);  // read, and the index written
  ASSERT_TRUE(base::PathExists(index));

  // Seven characters replace seven, and the 7 is no event, so a real reading would count 0 clicks
  // instead of 3.
  overwrite(events, R"({"events":[{"t":1},{"t":2},   7   ]})");  // same size
  setModified(events, was);
  // The old count is the expected one here: it proves the answer came from the index.
  EXPECT_EQ(listAnew().at(0).clicks_count, 3) << "the unchanged log was read";

  std::string text = testing::ReadFileOrEmpty(index);
  // Changes one bit of a character near the end and keeps the length, so the index has to notice
  // the damage from its content.
  text[text.size() - 3] ^= 1;  // one damaged character
  overwrite(index, text);
  // With the index refused as a whole, the log is read after all and its undecodable text counts
  // 0.
  EXPECT_EQ(listAnew().at(0).clicks_count, 0) << "the damaged index was believed";

  // The new title is longer, so the size differs although the time is put back.
  overwrite(script, R"({"title":"Nuevo título"})");
  setModified(script, was);
  const auto fresh = listAnew();
  EXPECT_EQ(fresh.at(0).title, "Nuevo título");
  EXPECT_EQ(fresh.at(0).clicks_count, 0);
}

// What a listing kept of a project's folders gives way as soon as a file comes
// or goes in them, however long ago the folders last changed.
TEST_F(WorkspaceTest, FilesAddedToOldFoldersShowInTheNextListing) {
  std::string dir = makeProject("20250114-093000");
  ASSERT_TRUE(base::MkdirAll(base::JoinPath(dir, "audio")).ok());
  ASSERT_TRUE(base::MkdirAll(base::JoinPath(dir, "guide")).ok());
  testing::WriteFile(base::JoinPath(dir, "guide", "edu_guide.json"), "{}");
  // An hour old, so the folders do not count as just changed and what the first listing learns
  // about them may be kept.
  const std::time_t old = std::time(nullptr) - 3600;
  // Done after the folders are filled, because adding an entry renews the time of the folder that
  // holds it. The empty name stands for the project folder itself.
  for (const char* sub : {"", "audio", "guide"}) setModified(base::JoinPath(dir, sub), old);

  auto first = ListProjects();
  ASSERT_TRUE(first.ok() && first->size() == 1u);
  const ProjectSummary& before = (*first)[0];
  EXPECT_FALSE(before.has_audio || before.has_final || before.has_pdf || before.has_recipe);
  EXPECT_TRUE(before.has_edu_guide);

  // Each new file renews the time of its folder, which is how the next listing learns of it. The
  // loop touches all three folders: the project itself, "audio" and "guide".
  for (const char* f : {"audio/seg_001.wav", "tutorial_final.mp4", "guide/guia_paso_a_paso.pdf", "recipe.json"}) {
    testing::WriteFile(base::JoinPath(dir, f), "x");
  }
  // The guide folder gains the PDF and loses the JSON between two listings, so both flags must be
  // read afresh.
  ASSERT_FALSE(base::RemoveFile(base::JoinPath(dir, "guide", "edu_guide.json")));
  auto second = ListProjects();
  ASSERT_TRUE(second.ok() && second->size() == 1u);
  const ProjectSummary& after = (*second)[0];
  EXPECT_TRUE(after.has_audio && after.has_final && after.has_pdf && after.has_recipe);
  EXPECT_FALSE(after.has_edu_guide);
  EXPECT_EQ(after.final_video_path, base::JoinPath(dir, "tutorial_final.mp4"));

  // Emptied again: the last clip goes.
  for (const char* sub : {"", "audio", "guide"}) setModified(base::JoinPath(dir, sub), old);
  // Lists once with the old times in place, so that has_audio is remembered as true before the
  // clip is removed.
  ASSERT_TRUE(ListProjects().ok());
  ASSERT_FALSE(base::RemoveFile(base::JoinPath(dir, "audio", "seg_001.wav")));
  auto third = ListProjects();
  ASSERT_TRUE(third.ok() && third->size() == 1u);
  EXPECT_FALSE((*third)[0].has_audio);
}

// The test never calls makeProject, so the projects folder does not exist. That is the normal
// state before a first recording and must not be an error.
TEST_F(WorkspaceTest, NoProjectsFolderYetIsAnEmptyList) {
  auto listed = ListProjects();
  ASSERT_TRUE(listed.ok());
  EXPECT_TRUE(listed->empty());
}

TEST_F(WorkspaceTest, AProjectsFolderThatCannotBeReadIsAnError) {
  makeProject("20250114-093000");
  ASSERT_EQ(::chmod(projects.c_str(), 0), 0);
  // Gives the folder its permissions back on every way out, including the skip and a failed
  // assertion; without them the temporary home could not be emptied.
  struct RestoreMode {
    std::string path;
    ~RestoreMode() { ::chmod(path.c_str(), 0755); }
  } restore{projects};
  // Permission bits do not stop root, so the listing would succeed there. The check comes after
  // the guard is set, so a skipped run restores the folder too.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  auto listed = ListProjects();
  EXPECT_FALSE(listed.ok());
  // Even a failed listing carries an empty list that can be read.
  EXPECT_TRUE(listed->empty());
}

TEST_F(WorkspaceTest, NewProjectFolderIsNamedByTheLocalTime) {
  // Taken before and after the call, since the clock may move on to the next second in between;
  // the name must lie within the two.
  auto before = base::FormatProjectFolderName(base::WallClock::now());
  auto dir = newProjectDir();
  auto after = base::FormatProjectFolderName(base::WallClock::now());
  ASSERT_TRUE(dir.ok()) << dir.error().text();
  std::string name = base::BaseName(dir.value());
  EXPECT_EQ(base::DirName(dir.value()), projects);
  // Eight digits for the date, a hyphen and six for the time, as in 20250114-093000. The fixed
  // width is what makes the text comparison below follow the order of time.
  EXPECT_EQ(name.size(), 15u);
  EXPECT_TRUE(name >= before && name <= after) << name;
  EXPECT_TRUE(base::IsDir(dir.value()));
  // The same second gives the same folder, and that is not an error.
  ASSERT_TRUE(base::MkdirAll(dir.value()).ok());
  EXPECT_TRUE(project::NewProjectDir(projects).ok());
}

TEST_F(WorkspaceTest, DeletesOnlyInsideTheProjectsFolder) {
  std::string project = makeProject("20250114-093000");
  // Its path begins with the full text of the projects path, so a check that compared only the
  // beginning of the string would let it be deleted.
  std::string sibling = base::JoinPath(home.path(), "Videos", "KORVEL Studio Old");
  testing::WriteFile(base::JoinPath(sibling, "keep.txt"), "keep");
  std::string outside = home.file("outside");
  testing::WriteFile(base::JoinPath(outside, "keep.txt"), "keep");
  // The link lies inside the projects folder but leads out of it, so the path has to be resolved
  // before it is judged.
  ASSERT_EQ(::symlink(outside.c_str(), base::JoinPath(projects, "link").c_str()), 0);

  // The projects folder itself is refused too, with and without a final slash, as are paths that
  // climb out through "..". The one through the project ends at the parent of the projects folder.
  const std::string refused[] = {
      projects,
      projects + "/",
      sibling,
      projects + "/../KORVEL Studio Old",
      projects + "/20250114-093000/../..",
      base::JoinPath(projects, "link"),
      "/",
  };
  for (const auto& path : refused) {
    base::Error err = DeleteProject(path);
    EXPECT_EQ(err.text(), "ruta fuera de la carpeta de proyectos de KORVEL Studio") << path;
  }
  EXPECT_TRUE(base::PathExists(base::JoinPath(sibling, "keep.txt")));
  EXPECT_TRUE(base::PathExists(base::JoinPath(outside, "keep.txt")));
  EXPECT_TRUE(base::IsDir(project));

  // A blank path is accepted and deletes nothing; the project is still there afterwards.
  EXPECT_TRUE(DeleteProject("   ").ok());
  EXPECT_TRUE(base::IsDir(project));
  // The project is still intact after all the refusals, and its removal leaves the projects folder
  // in place.
  EXPECT_TRUE(DeleteProject(project).ok());
  EXPECT_FALSE(base::PathExists(project));
  EXPECT_TRUE(base::IsDir(projects));
}

TEST_F(WorkspaceTest, LoadReattachesNarrationClips) {
  std::string dir = makeProject("20250114-093000");
  std::string audio = base::JoinPath(dir, "audio");
  testing::WriteFile(base::JoinPath(audio, "seg_007.mp3"), "mp3 bytes");
  // 29630 samples at 24000 per second last 1.23458 s, which is rounded to 1.23 below. The mp3 with
  // the same number lets the test show which of the two is preferred.
  testing::WriteFile(base::JoinPath(audio, "seg_003.wav"), testing::WavBytes(24000, 29630));  // 1.23458 s
  testing::WriteFile(base::JoinPath(audio, "seg_003.mp3"), "mp3 bytes");
  std::string kept = base::JoinPath(audio, "kept.wav");
  testing::WriteFile(kept, testing::WavBytes(24000, 24000));
  std::string measured = base::JoinPath(audio, "measured.wav");
  testing::WriteFile(measured, testing::WavBytes(24000, 60180));  // 2.5075 s
  // The ids are neither in order nor equal to the positions, so clips must be matched by id: the
  // first segment has id 7 and looks for seg_007.
  Json script = {{"title", "T"},
                 {"segments",
                  {{{"id", 7}, {"audio_path", base::JoinPath(audio, "deleted.wav")}, {"audio_dur_sec", 4.2}},
                   {{"id", 1}, {"audio_path", kept}, {"audio_dur_sec", 2.5}},
                   {{"id", 2}, {"audio_path", measured}},
                   {{"id", 3}},
                   {{"id", 4}, {"audio_path", base::JoinPath(audio, "gone.wav")}, {"audio_dur_sec", 1.5}}}}};
  std::string text = script.dump();
  testing::WriteFile(base::JoinPath(dir, "script.json"), text);

  auto loaded = project::LoadProjectScript(dir);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& s = loaded->segments;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].audio_path, base::JoinPath(audio, "seg_007.mp3"));
  // The stored 4.2 belonged to the deleted clip and is dropped; the length of the mp3 put in its
  // place is left at 0.
  EXPECT_EQ(s[0].audio_dur_sec, 0);
  EXPECT_EQ(s[1].audio_path, kept);
  // The stored duration wins over the file, whose 24000 samples last only one second.
  EXPECT_EQ(s[1].audio_dur_sec, 2.5);
  EXPECT_EQ(s[2].audio_path, measured);
  // No duration was stored, so it is measured: 60180 / 24000 = 2.5075, rounded to 2.51.
  EXPECT_DOUBLE_EQ(s[2].audio_dur_sec, 2.51);
  EXPECT_EQ(s[3].audio_path, base::JoinPath(audio, "seg_003.wav"));  // wav before mp3
  EXPECT_DOUBLE_EQ(s[3].audio_dur_sec, 1.23);
  EXPECT_EQ(s[4].audio_path, base::JoinPath(audio, "gone.wav"));  // nothing to attach: as it was
  EXPECT_EQ(s[4].audio_dur_sec, 1.5);
  // The repairs exist only in the loaded script; loading must not change the file.
  EXPECT_EQ(testing::ReadFileOrEmpty(base::JoinPath(dir, "script.json")), text);  // not rewritten
}

// A script that is absent and one cut off in the middle both give an error, never an empty script.
TEST_F(WorkspaceTest, LoadFailsOnMissingOrDamagedScript) {
  std::string dir = makeProject("p");
  EXPECT_FALSE(project::LoadProjectScript(dir).ok());
  testing::WriteFile(base::JoinPath(dir, "script.json"), "{\"segments\": 3");
  EXPECT_FALSE(project::LoadProjectScript(dir).ok());
}

TEST_F(WorkspaceTest, SaveWritesTheScriptFileExactly) {
  std::string dir = makeProject("p");
  project::Script script;
  script.title = "Título";
  project::ScriptStep seg;
  seg.id = 1;
  seg.end_sec = 2;
  seg.narration = "Hola";
  seg.audio_path = "/a/seg_001.wav";
  seg.audio_dur_sec = 1.25;
  script.segments.push_back(seg);
  ASSERT_TRUE(project::SaveScript(dir, script).ok());
  std::string path = base::JoinPath(dir, "script.json");
  std::string text = testing::ReadFileOrEmpty(path);
  // Saving must write exactly what DumpJson produces for the script, which ties the file format to
  // that one function.
  EXPECT_EQ(text, base::DumpJson(script.toJson()));
  // Two blanks of indentation, and the accented letter written as it is, not as an escape.
  EXPECT_NE(text.find("\n  \"title\": \"Título\""), std::string::npos) << text;
  EXPECT_NE(text.back(), '\n');
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  std::string missing = base::JoinPath(projects, "missing");
  // Saving does not create the project folder, so a script cannot bring a deleted project back.
  EXPECT_FALSE(project::SaveScript(missing, script).ok());
  EXPECT_FALSE(base::PathExists(missing));
}

// Codes are trimmed and lower-cased, and characters other than plain letters and hyphens vanish in
// these cases: "pt_BR" loses its underscore, "zh-CN" keeps its hyphen. When nothing is left, as
// with "_.!?", the result is "en". In "ÉS" the accented letter is dropped and only "s" remains.
TEST(DubFolders, NormalisesLanguageCodes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"  EN ", "en"}, {"pt_BR", "ptbr"}, {"zh-CN", "zh-cn"}, {"", "en"},
               {"_.!?", "en"},  {"es", "es"},      {"ÉS", "s"}};
  for (const auto& c : cases) EXPECT_EQ(project::sanitizeLangCode(c.in), c.out) << c.in;
  // The path helpers normalise the code themselves, so callers may pass it as the user typed it.
  EXPECT_EQ(project::dubLangDir("/p", " FR "), "/p/dubs/fr");
  EXPECT_EQ(project::dubScriptPath("/p", "pt_BR"), "/p/dubs/ptbr/dub_script.json");
  EXPECT_EQ(project::dubAudioDir("/p", ""), "/p/dubs/en/audio");
}

TEST(DubFolders, ListsLanguagesThatHoldADub) {
  testing::TempDir dir;
  EXPECT_TRUE(project::ListDubLanguages(dir.path()).empty());  // no "dubs" folder
  testing::WriteFile(dir.file("dubs/pt/dub_script.json"), "{}");
  testing::WriteFile(dir.file("dubs/en/dub_script.json"), "{}");
  // A folder with audio but no dub_script.json does not count as a dub, nor does the plain file
  // beside it.
  testing::WriteFile(dir.file("dubs/fr/audio/seg_001.wav"), "x");
  testing::WriteFile(dir.file("dubs/notes.txt"), "x");
  EXPECT_EQ(project::ListDubLanguages(dir.path()), (std::vector<std::string>{"en", "pt"}));
}

}  // namespace
}  // namespace korvel::app
