// api/highlight_box.h: a rectangle as fractions (0 to 1) of the video frame,
// "x"/"y" its top-left corner, "w"/"h" its size. Shared by the script records,
// the renderer's zoom focus and the guide's screenshot markers.
#pragma once

#include "base/json.h"

namespace korvel::api {

struct HighlightBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  base::Json toJson() const {
    base::Json j = base::Json::object();
    base::put(j, "x", x);
    base::put(j, "y", y);
    base::put(j, "w", w);
    base::put(j, "h", h);
    return j;
  }
  static base::Result<HighlightBox> fromJson(const base::Json& j) {
    HighlightBox b;
    base::ObjectReader r(j);
    r.read("x", b.x);
    r.read("y", b.y);
    r.read("w", b.w);
    r.read("h", b.h);
    return base::Result<HighlightBox>(b, r.error());
  }
  bool operator==(const HighlightBox&) const = default;
};

}  // namespace korvel::api
