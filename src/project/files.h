// project/files.h: every name the studio writes inside a project folder. Each
// part of the studio writes its files under these fixed names; the project
// list, the recovery at start and the later steps find them by the same
// names. In the patterns, %03d is a number of at least three digits and %s a
// text (a clip's format, a language code).
#pragma once

namespace korvel::project {

// The recording (or the imported video) and what is made from it.
inline constexpr const char* kRawCaptureFile = "raw_capture.mp4";  // a folder without it is not a project
inline constexpr const char* kProxyFile = "proxy_ai.mp4";  // 480p copy for the cloud analysis
inline constexpr const char* kEventsFile = "events.json";  // the click log (project/click_log.h)
// The pointer's path, its pictures and the shortcuts pressed (project/input_track.h).
inline constexpr const char* kInputTrackFile = "input_track.json";
inline constexpr const char* kCursorFileFormat = "cursor_%02d.pam";  // the pointer's pictures, by first use
inline constexpr const char* kWebcamFile = "webcam_raw.mp4";
inline constexpr const char* kMicTrackFile = "track_mic.m4a";
inline constexpr const char* kSystemTrackFile = "track_system.m4a";

// A recording under way: its journal and the segments between pauses, with
// their join lists (removed once joined into the files above).
inline constexpr const char* kSessionJournalFile = "recording_session.json";
inline constexpr const char* kScreenSegmentStem = "capture_seg";  // capture_seg_%03d.mp4
inline constexpr const char* kWebcamSegmentStem = "webcam_seg";  // webcam_seg_%03d.mp4
inline constexpr const char* kMicSegmentStem = "mic_seg";  // mic_seg_%03d.m4a
inline constexpr const char* kSystemSegmentStem = "sys_seg";  // sys_seg_%03d.m4a
inline constexpr const char* kScreenJoinList = "capture_concat.txt";
inline constexpr const char* kWebcamJoinList = "webcam_concat.txt";
inline constexpr const char* kMicJoinList = "mic_concat.txt";
inline constexpr const char* kSystemJoinList = "sys_concat.txt";

// The script (project/script_file.h), its narration clips and the Autopilot's recipe.
inline constexpr const char* kScriptFile = "script.json";
// The undo and redo lists of the script's edits (project/edit_history.h).
inline constexpr const char* kScriptHistoryFile = "script_history.json";
inline constexpr const char* kRecipeFile = "recipe.json";
inline constexpr const char* kAudioFolder = "audio";
inline constexpr const char* kClipFileFormat = "seg_%03d.%s";  // segment id, clip format ("wav", "mp3")

// The render's outputs (a render request may name another video file).
inline constexpr const char* kFinalVideoFile = "tutorial_final.mp4";
inline constexpr const char* kSubtitlesFile = "subtitles.srt";
// Each rendered video's effect settings (render/render_settings.h); the dubs copy the tutorial's.
inline constexpr const char* kRenderSettingsFile = "render_settings.json";

// The educational guide.
inline constexpr const char* kGuideFolder = "guide";
inline constexpr const char* kEduGuideFile = "edu_guide.json";
inline constexpr const char* kFramesFolder = "frames";
inline constexpr const char* kFrameFileFormat = "step_%03d.png";  // step number
inline constexpr const char* kGuideHtmlFile = "guia_paso_a_paso.html";
inline constexpr const char* kQuizHtmlFile = "quiz_interactivo.html";
inline constexpr const char* kQuizJsonFile = "quiz_educativo.json";
inline constexpr const char* kGuidePdfFile = "guia_paso_a_paso.pdf";

// The dubs: one folder per language code under "dubs" (project/dub_folders.h).
inline constexpr const char* kDubsFolderName = "dubs";
inline constexpr const char* kDubScriptFileName = "dub_script.json";
inline constexpr const char* kDubAudioFolderName = "audio";
inline constexpr const char* kDubVideoFormat = "tutorial_dub_%s.mp4";  // language code
inline constexpr const char* kDubSrtFormat = "subtitles_%s.srt";
inline constexpr const char* kDubVttFormat = "subtitles_%s.vtt";

}  // namespace korvel::project
