// project/input_track.h: "input_track.json", what the recorder logs of the
// user's input beside the click log: the pointer's path at the recording's
// frame rate, the pictures the pointer took, and the keyboard shortcuts
// pressed. The render draws them (a smoothed cursor, keycaps); the click log
// "events.json" stays as it is, since the cloud reads its bytes.
//
// A pointer sample is written only when the pointer moved or changed its
// picture: it holds until the next one. Times are on the recording clock
// (pauses excluded), in seconds rounded to hundredths; positions are relative
// to the captured area, clamped to it. A recording made before the file
// existed has none: its pointer is in its picture, and nothing is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/json_fields.h"
#include "base/result.h"

namespace korvel::project {

struct PointerSample {
  double t = 0;
  int x = 0;
  int y = 0;
  int cursor = 0;  // index into InputTrack::cursors; 0 also when none is known

  KORVEL_JSON_RECORD(PointerSample);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("t", s.t);
    v("x", s.x);
    v("y", s.y);
    v.omitEmpty("cursor", s.cursor);
  }
};

// One picture of the pointer: an image file in the project folder (PAM, RGBA)
// and the pixel of it that points.
struct CursorPicture {
  std::string file;  // a name in the project folder
  int width = 0;
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;

  KORVEL_JSON_RECORD(CursorPicture);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("file", s.file);
    v("width", s.width);
    v("height", s.height);
    v.omitEmpty("hot_x", s.hot_x);
    v.omitEmpty("hot_y", s.hot_y);
  }
};

// A key pressed with its modifiers, as a viewer reads it ("Ctrl+Mayús+P").
struct KeyPressed {
  double t = 0;
  std::string keys;

  KORVEL_JSON_RECORD(KeyPressed);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("t", s.t);
    v("keys", s.keys);
  }
};

struct InputTrack {
  int width = 0;  // of the captured area
  int height = 0;
  int fps = 0;
  // The recording's picture shows the pointer (it was captured with it): a
  // render then draws none of its own.
  bool cursor_in_picture = true;
  std::vector<PointerSample> pointer;
  std::vector<CursorPicture> cursors;
  std::vector<KeyPressed> keys;

  KORVEL_JSON_RECORD(InputTrack);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("width", s.width);
    v("height", s.height);
    v("fps", s.fps);
    v("cursor_in_picture", s.cursor_in_picture);
    v("pointer", s.pointer);
    v("cursors", s.cursors);
    v("keys", s.keys);
  }
};

// Writes the track (replacing any earlier file atomically).
base::Error SaveInputTrack(const std::string& path, const InputTrack& track);
// Reads a track; a missing file is an error (the caller treats it as "no track").
base::Result<InputTrack> LoadInputTrack(const std::string& path);

// Writes a picture of the pointer as a PAM image (RGBA, colour not
// premultiplied), which FFmpeg reads as it reads a PNG. `argb` holds
// width × height pixels with the colour premultiplied by alpha, as the
// window system hands them out.
base::Error SaveCursorImage(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

}  // namespace korvel::project
