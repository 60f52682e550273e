/*
 * Converts the recording request and the recording result to and from JSON. Each key is spelled
 * once in toJson and once in fromJson, so a new member needs a line in both. Members that may be
 * left out on writing are filled in by the struct's defaults on reading.
 */
#include "recorder/options.h"

namespace korvel::recorder {

using base::Json;

Json Options::toJson() const {
  Json j = Json::object();
  // Written even when 0, since that value has a meaning of its own: the default rate.
  base::put(j, "fps", fps);
  base::putOmitEmpty(j, "window_title", window_title);
  base::putOmitEmpty(j, "hide_mouse", hide_mouse);
  base::putOmitEmpty(j, "track_clicks", track_clicks);
  base::putOmitEmpty(j, "record_webcam", record_webcam);
  base::putOmitEmpty(j, "webcam_device", webcam_device);
  base::putOmitEmpty(j, "record_mic", record_mic);
  base::putOmitEmpty(j, "mic_device", mic_device);
  base::putOmitEmpty(j, "record_system_audio", record_system_audio);
  base::putOmitEmpty(j, "system_audio_device", system_audio_device);
  return j;
}

base::Result<Options> Options::fromJson(const Json& j) {
  // Reading starts from the defaults, so a request holding only "fps" asks for the whole screen
  // with no webcam, microphone or system sound.
  Options o;
  base::ObjectReader r(j);
  r.read("fps", o.fps);
  r.read("window_title", o.window_title);
  r.read("hide_mouse", o.hide_mouse);
  r.read("track_clicks", o.track_clicks);
  r.read("record_webcam", o.record_webcam);
  r.read("webcam_device", o.webcam_device);
  r.read("record_mic", o.record_mic);
  r.read("mic_device", o.mic_device);
  r.read("record_system_audio", o.record_system_audio);
  r.read("system_audio_device", o.system_audio_device);
  return {std::move(o), r.error()};
}

Json RecordingResult::toJson() const {
  Json j = Json::object();
  base::put(j, "project_dir", project_dir);
  base::put(j, "raw_video_path", raw_video_path);
  base::put(j, "proxy_video_path", proxy_video_path);
  base::put(j, "events_json_path", events_json_path);
  // An absent track path means that the source gave no file. The four paths above are written in
  // any case.
  base::putOmitEmpty(j, "webcam_video_path", webcam_video_path);
  base::putOmitEmpty(j, "mic_track_path", mic_track_path);
  base::putOmitEmpty(j, "system_track_path", system_track_path);
  base::putOmitEmpty(j, "clicks_count", clicks_count);
  base::put(j, "duration_sec", duration_sec);
  base::put(j, "raw_size_mb", raw_size_mb);
  base::put(j, "proxy_size_mb", proxy_size_mb);
  // Left out when no source was missing, so the reader must take an absent key as an empty list.
  base::putOmitEmpty(j, "missing_sources", missing_sources);
  return j;
}

base::Result<RecordingResult> RecordingResult::fromJson(const Json& j) {
  RecordingResult r;
  base::ObjectReader in(j);
  in.read("project_dir", r.project_dir);
  in.read("raw_video_path", r.raw_video_path);
  in.read("proxy_video_path", r.proxy_video_path);
  in.read("events_json_path", r.events_json_path);
  in.read("webcam_video_path", r.webcam_video_path);
  in.read("mic_track_path", r.mic_track_path);
  in.read("system_track_path", r.system_track_path);
  in.read("clicks_count", r.clicks_count);
  in.read("duration_sec", r.duration_sec);
  in.read("raw_size_mb", r.raw_size_mb);
  in.read("proxy_size_mb", r.proxy_size_mb);
  in.read("missing_sources", r.missing_sources);
  // The error travels beside the members already read; callers must check it before they rely on
  // the result.
  return {std::move(r), in.error()};
}

}  // namespace korvel::recorder
