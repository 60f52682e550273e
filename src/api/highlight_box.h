// api/highlight_box.h: a rectangle as fractions (0 to 1) of the video frame,
// "x"/"y" its top-left corner, "w"/"h" its size. Shared by the script records,
// the renderer's zoom focus and the guide's screenshot markers.
#pragma once

#include "base/json_fields.h"

namespace korvel::api {

struct HighlightBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  KORVEL_JSON_RECORD(HighlightBox);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("x", s.x);
    v("y", s.y);
    v("w", s.w);
    v("h", s.h);
  }
};

}  // namespace korvel::api
