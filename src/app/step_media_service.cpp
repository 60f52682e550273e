/*
 * Makes a picture strip and a voice outline for one script step, and records a new voice clip for
 * it, with FFmpeg as a child process. A request that names a step first resolves the project
 * folder and finds the step in the script. The strip and the outline are then made within one call
 * and keep no state. A recording spans two calls: the start leaves a running FFmpeg in recording_,
 * writing a partial file, and the stop takes it out, ends it and renames the partial over the
 * clip. mu_ guards that hand-over, also against Shutdown.
 */
#include "app/step_media_service.h"

#include <fmt/printf.h>
#include <sodium.h>

#include <chrono>
#include <thread>
#include <type_traits>

#include "app/bind_method.h"
#include "app/texts.h"
#include "base/context.h"
#include "base/files.h"
#include "base/process.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "media/ffmpeg.h"
#include "media/ffmpeg_run.h"
#include "media/step_media_args.h"
#include "media/wav.h"
#include "media/waveform.h"
#include "project/files.h"
#include "project/script_file.h"
#include "recorder/devices.h"

namespace korvel::app {
namespace {

using namespace std::chrono_literals;

// Also bounds the conversion of a clip for the waveform.
constexpr auto kStripLimit = 60s;
// The microphone's first sound arrives about a second after it is opened.
constexpr auto kFirstSoundLimit = 5s;
// A stop can block for about this long before FFmpeg is killed.
constexpr auto kQuitLimit = 5s;
constexpr auto kPollEvery = 20ms;
// A WAV header alone, or less than a tenth of a second of sound, is no voice.
constexpr int64_t kWavHeaderBytes = 44;
constexpr double kShortestVoiceSec = 0.1;
// The waveform's own reading rate when a clip is not WAV.
constexpr int kWaveformRate = 8000;

// A step of the project's script, as project/script_file.h reads it.
using ScriptStep = std::decay_t<decltype(project::ReadScript("").value().segments)>::value_type;

// Matches the id, not the position: with ids 1, 2 and 5, step 5 is the third segment and step 3 is
// an error. Answers a copy, because the script lives only for this call.
base::Result<ScriptStep> findStep(const std::string& dir, int step) {
  TRY(auto script, project::ReadScript(dir));
  for (const auto& seg : script.segments) {
    if (seg.id == step) return seg;
  }
  return base::Errorf(kErrStepNotFoundFmt, step);
}

base::Result<std::string> ffmpegPath() {
  std::string ffmpeg = media::DetectFFmpeg();
  if (ffmpeg.empty()) return base::Error(kErrStepMediaFFmpeg);
  return ffmpeg;
}

std::string base64(const std::string& bytes) {
  // The length libsodium gives counts a closing NUL: 3 bytes need 4 characters, so 5 are reserved
  // and the last is cut off below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the closing NUL
  return out;
}

// Asks FFmpeg to finish its file, and kills it when it does not in time.
base::Error quitFFmpeg(base::Process& p) {
  // "q" is FFmpeg's own quit key: it ends the input and completes the file, which a kill would not
  // let it do.
  base::IgnoreError(p.WriteStdin("q\n"), "an FFmpeg that no longer reads its input is killed below");
  p.CloseStdin();
  const auto end = std::chrono::steady_clock::now() + kQuitLimit;
  while (!p.Exited() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(kPollEvery);
  // The loop ends on an exit or on the time limit, so this asks again which it was. Wait follows
  // in both cases, to collect the process.
  if (!p.Exited()) p.Kill();
  return p.Wait();
}

}  // namespace

struct StepMediaService::Recording {
  int step = 0;
  std::string partial;  // what FFmpeg writes
  std::string clip;  // the step's clip, replaced at the end
  std::unique_ptr<base::Process> ffmpeg;
};

StepMediaService::StepMediaService(ServiceHost& host) : host_(host) {}

StepMediaService::~StepMediaService() { Shutdown(); }

void StepMediaService::Shutdown() {
  // A start in progress holds the lock until sound arrives or it fails, so this waits for it and
  // then drops what it began. A second call, as from the destructor, finds nothing to do.
  std::lock_guard lock(mu_);
  if (!recording_) return;
  // Killed rather than asked to quit, as the file is thrown away. The file is removed only after
  // Wait, when FFmpeg can no longer write to it.
  recording_->ffmpeg->Kill();
  base::IgnoreError(recording_->ffmpeg->Wait(), "killed as the studio closes: how it ended changes nothing");
  base::IgnoreError(base::RemoveFile(recording_->partial), "an unfinished recording of the user's voice is not kept");
  recording_.reset();
}

void StepMediaService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "GetStepThumbnails", &StepMediaService::GetStepThumbnails),
                                bind(*this, "GetStepWaveform", &StepMediaService::GetStepWaveform),
                                bind(*this, "StartStepVoiceRecording", &StepMediaService::StartStepVoiceRecording),
                                bind(*this, "StopStepVoiceRecording", &StepMediaService::StopStepVoiceRecording),
                            });
}

base::Result<StepThumbnails> StepMediaService::GetStepThumbnails(const std::string& projectDir, int step) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  TRY(ScriptStep seg, findStep(dir, step));
  TRY(std::string ffmpeg, ffmpegPath());
  TRY(std::string work, base::MakeTempDir("korvel-strip-"));
  // Runs on each return below. The picture is read into memory before that, so the answer does not
  // depend on the scratch folder.
  auto removeWork = base::ScopeExit([&] { base::IgnoreError(base::RemoveAll(work), "a scratch folder in /tmp"); });
  const std::string out = base::JoinPath(work, "strip.jpg");
  auto [ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), kStripLimit);
  auto cancelAtEnd = base::ScopeExit([&] { cancel(); });
  const auto args = media::ThumbnailStripArgs(base::JoinPath(dir, project::kRawCaptureFile), seg.start_sec, seg.end_sec,
                                              kStepStripFrames, kStepStripFrameWidth, out);
  if (base::Error err = media::RunFFmpeg(ctx, ffmpeg, args, work)) {
    return base::Errorf(kErrStepThumbnailsFmt, step, err);
  }
  auto jpeg = base::ReadFile(out);
  if (!jpeg.ok()) return base::Errorf(kErrStepThumbnailsFmt, step, jpeg.error());
  return StepThumbnails{step, seg.start_sec, seg.end_sec, kStepStripFrames,
                        "data:image/jpeg;base64," + base64(jpeg.value())};
}

base::Result<StepWaveform> StepMediaService::GetStepWaveform(const std::string& projectDir, int step, int buckets) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  TRY(ScriptStep seg, findStep(dir, step));
  StepWaveform wave{step, 0, {}};
  // A blank path means a step without a voice, which is answered as an empty outline and not as an
  // error.
  if (base::TrimSpace(seg.audio_path).empty()) return wave;
  // The path comes from the script file, so it passes the host's path guard before it is read.
  auto clip = host_.paths().projectFile(seg.audio_path);
  if (!clip.ok()) return base::Errorf(kErrStepWaveformFmt, step, clip.error());
  auto bytes = base::ReadFile(clip.value());
  if (!bytes.ok()) return base::Errorf(kErrStepWaveformFmt, step, bytes.error());
  std::optional<media::WavPcm> pcm = media::ReadWavPcm(bytes.value());
  if (!pcm) {
    // Not WAV (a clip of another format): FFmpeg reads it into one.
    TRY(std::string ffmpeg, ffmpegPath());
    TRY(std::string work, base::MakeTempDir("korvel-wave-"));
    auto removeWork = base::ScopeExit([&] { base::IgnoreError(base::RemoveAll(work), "a scratch folder in /tmp"); });
    const std::string wav = base::JoinPath(work, "voice.wav");
    auto [ctx, cancel] = base::Context::WithTimeout(base::Context::Background(), kStripLimit);
    auto cancelAtEnd = base::ScopeExit([&] { cancel(); });
    if (base::Error err =
            media::RunFFmpeg(ctx, ffmpeg, media::WaveformWavArgs(clip.value(), kWaveformRate, wav), work)) {
      return base::Errorf(kErrStepWaveformFmt, step, err);
    }
    // Replaces the original bytes, so that the length below is measured on the same WAV as the
    // peaks.
    bytes = base::ReadFile(wav);
    if (bytes.ok()) pcm = media::ReadWavPcm(bytes.value());
    // Covers both a converted file that could not be read and one that is not usable WAV, since
    // `pcm` is still empty in either case.
    if (!pcm) return base::Errorf(kErrStepWaveformFmt, step, base::Error(kErrStepWaveformFormat));
  }
  wave.duration_sec = base::RoundHundredths(media::MeasureWavBytes(bytes.value()));
  wave.peaks = media::WaveformPeaks(*pcm, buckets);
  return wave;
}

base::Error StepMediaService::StartStepVoiceRecording(const std::string& projectDir, int step,
                                                      const std::string& device) {
  TRY(std::string dir, host_.paths().projectFolder(projectDir));
  TRY(ScriptStep seg, findStep(dir, step));
  // Taken after the folder and step checks, so a bad request fails without waiting. It is held to
  // the end, through the wait for sound, so a second start or a stop sees either a running
  // recording or none.
  std::lock_guard lock(mu_);
  if (recording_) return base::Error(kErrVoiceRecordingBusy);
  TRY(std::string ffmpeg, ffmpegPath());
  const base::Context ctx = base::Context::Background();
  const std::string picked = base::TrimSpace(device);
  // The sources are listed only when a device is named.
  const std::string source = picked.empty()
                                 ? std::string("default")
                                 : recorder::ResolvePulseSource(recorder::ListPulseSources(ctx, ffmpeg), picked);

  const std::string audioDir = base::JoinPath(dir, project::kAudioFolder);
  RETURN_IF_ERROR(base::MkdirAll(audioDir, 0755));
  auto rec = std::make_unique<Recording>();
  rec->step = step;
  rec->clip = base::JoinPath(audioDir, fmt::sprintf(project::kClipFileFormat, step, "wav"));
  // Step 7 records into "seg_007.wav.rec" beside "seg_007.wav". Being in one folder, the two can
  // be swapped by a rename, and the old clip stays untouched until then.
  rec->partial = rec->clip + ".rec";
  base::ProcessOptions opts;
  // quitFFmpeg sends its "q" through this pipe.
  opts.stdin_pipe = true;
  auto started =
      base::Process::Start(ctx, ffmpeg, media::QuietFFmpegArgs(media::VoiceRecordingArgs(source, rec->partial)), opts);
  if (!started.ok()) return base::Errorf(kErrVoiceRecordingStartFmt, started.error());
  rec->ffmpeg = std::move(started.value());

  // Answered once the first sound is on disk: what is said from now on is kept.
  const auto end = std::chrono::steady_clock::now() + kFirstSoundLimit;
  // A file of 44 bytes is still only a header; the first byte beyond it ends the wait.
  while (base::FileSize(rec->partial) <= kWavHeaderBytes) {
    if (rec->ffmpeg->Exited() || std::chrono::steady_clock::now() >= end) {
      rec->ffmpeg->Kill();
      base::Error exit = rec->ffmpeg->Wait();
      base::IgnoreError(base::RemoveFile(rec->partial), "the start failed: the file holds no sound");
      // FFmpeg can end without an error and still have written no sound; the failed start then
      // needs an error of its own.
      if (exit.ok()) exit = base::Error(kErrVoiceNoSound);
      return base::Errorf(kErrVoiceRecordingStartFmt, media::FfmpegRunError(exit, rec->ffmpeg->Output(), audioDir));
    }
    std::this_thread::sleep_for(kPollEvery);
  }
  // Stored only now, so a failed start leaves recording_ empty and the next one is not refused as
  // busy.
  recording_ = std::move(rec);
  return {};
}

base::Result<api::TTSClip> StepMediaService::StopStepVoiceRecording() {
  std::unique_ptr<Recording> rec;
  {
    std::lock_guard lock(mu_);
    // Moving it out ends the recording for other callers: a second stop finds none. The lock is
    // released before the wait for FFmpeg.
    rec = std::move(recording_);
  }
  if (!rec) return base::Error(kErrVoiceRecordingNone);
  // Set up after the null check, because it reads `rec`.
  auto dropPartial = base::ScopeExit([&] {
    base::IgnoreError(base::RemoveFile(rec->partial), "renamed over the clip already, or too short to keep");
  });
  // A kill still leaves the samples written so far, which the measure reads.
  base::IgnoreError(quitFFmpeg(*rec->ffmpeg),
                    "a kill still leaves the samples written so far, which the measure reads");
  const double seconds = media::MeasureWavDuration(rec->partial);
  // At 0.04 seconds, for instance, the partial is dropped and the step keeps its earlier clip.
  if (seconds < kShortestVoiceSec) return base::Error(kErrVoiceTooShort);
  if (base::Error err = base::RenameOver(rec->partial, rec->clip)) return base::Errorf(kErrVoiceSaveFmt, err);
  // The script is not changed here; the answer only describes the file now in place.
  api::TTSClip clip;
  clip.id = rec->step;
  clip.duration_sec = base::RoundHundredths(seconds);
  clip.format = "wav";
  clip.local_path = rec->clip;
  return clip;
}

}  // namespace korvel::app
