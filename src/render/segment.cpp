/*
 * Carries one script step to JSON and back under the same keys in both directions; reading starts
 * from a default-built step and returns it with the reader's error.
 */
#include "render/segment.h"

namespace korvel::render {

base::Json SegmentInput::toJson() const {
  base::Json j = base::Json::object();
  base::put(j, "id", id);
  base::put(j, "start_sec", start_sec);
  base::put(j, "end_sec", end_sec);
  base::put(j, "narration", narration);
  base::put(j, "caption", caption);
  // The box is optional, and absent means no zoom focus, so it is not written like the plain
  // members.
  base::putOmitEmpty(j, "highlight_box", highlight_box);
  base::put(j, "audio_path", audio_path);
  base::put(j, "audio_dur_sec", audio_dur_sec);
  return j;
}

base::Result<SegmentInput> SegmentInput::fromJson(const base::Json& j) {
  SegmentInput s;
  base::ObjectReader r(j);
  r.read("id", s.id);
  r.read("start_sec", s.start_sec);
  r.read("end_sec", s.end_sec);
  r.read("narration", s.narration);
  r.read("caption", s.caption);
  r.read("highlight_box", s.highlight_box);
  r.read("audio_path", s.audio_path);
  r.read("audio_dur_sec", s.audio_dur_sec);
  return base::Result<SegmentInput>(s, r.error());
}

}  // namespace korvel::render
