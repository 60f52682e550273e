// app/step_media_service.h: what the script editor shows of one step and the
// voice a user records for it. The thumbnails are one strip of the step's
// picture over its whole range (the page marks its cut ranges over it); the
// waveform is its voice clip's outline; "Grabar mi voz" records the
// microphone into the step's clip ("audio/seg_%03d.wav"), which replaces the
// clip only once the recording is whole.
//
// Steps are named by their id and read from the project's "script.json";
// folders must lie inside the projects folder. One voice recording runs at a
// time; a recording the studio closes on is dropped.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/records.h"
#include "app/feature_service.h"
#include "app/service_host.h"
#include "base/json_fields.h"
#include "base/result.h"
#include "platform/shell.h"

namespace korvel::app {

// The strip the editor shows: this many pictures, each this wide.
inline constexpr int kStepStripFrames = 8;
inline constexpr int kStepStripFrameWidth = 160;

struct StepThumbnails {
  int step = 0;
  double start_sec = 0;
  double end_sec = 0;
  int frames = 0;
  std::string image;  // a "data:image/jpeg;base64," address of the strip
  KORVEL_JSON_RECORD(StepThumbnails);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("step", s.step);
    v("start_sec", s.start_sec);
    v("end_sec", s.end_sec);
    v("frames", s.frames);
    v("image", s.image);
  }
};

// A step without a voice has no peaks and a length of 0.
struct StepWaveform {
  int step = 0;
  double duration_sec = 0;
  std::vector<double> peaks;  // 0..1, one per bucket over the clip
  KORVEL_JSON_RECORD(StepWaveform);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("step", s.step);
    v("duration_sec", s.duration_sec);
    v("peaks", s.peaks);
  }
};

class StepMediaService : public FeatureService {
 public:
  explicit StepMediaService(ServiceHost& host);
  ~StepMediaService() override;
  StepMediaService(const StepMediaService&) = delete;
  StepMediaService& operator=(const StepMediaService&) = delete;

  void AddMethods(platform::MethodTable& table) override;
  // A voice recording still running is stopped and dropped.
  void Shutdown() override;

  base::Result<StepThumbnails> GetStepThumbnails(const std::string& projectDir, int step);
  base::Result<StepWaveform> GetStepWaveform(const std::string& projectDir, int step, int buckets);

  // Starts recording the microphone `device` (as listed by ListMediaDevices;
  // blank: the default source) for the step, and answers once sound arrives,
  // so what the user says from then on is kept. Refused while one runs.
  base::Error StartStepVoiceRecording(const std::string& projectDir, int step, const std::string& device);
  // Ends the recording and makes it the step's clip: answers it as a
  // narration clip (id, duration, "wav", local path) for the page to attach.
  base::Result<api::TTSClip> StopStepVoiceRecording();

 private:
  struct Recording;
  std::mutex mu_;
  std::unique_ptr<Recording> recording_;  // under mu_
  ServiceHost& host_;
};

}  // namespace korvel::app
