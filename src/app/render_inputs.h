// app/render_inputs.h: the files a render may read, shared by the main render
// and the dub render: every path of a render request checked and resolved
// (app/containment.h), where the brand files may also be the ones the saved
// brand kit holds (picked by the user when the kit was saved).
#pragma once

#include <string>

#include "app/containment.h"
#include "base/result.h"
#include "config/store.h"
#include "render/assemble_request.h"

namespace korvel::app {

class RenderInputs {
 public:
  RenderInputs(const PathGuard& paths, config::Store cfg) : paths_(paths), cfg_(std::move(cfg)) {}

  // A file a render reads (render/render_settings.h): blank stays blank; a
  // brand file may also be one the saved brand kit holds. Answers it resolved.
  base::Result<std::string> file(const std::string& path, bool brandFile) const;
  // The render request with every path checked and resolved.
  base::Result<render::AssembleRequest> request(const render::AssembleRequest& req) const;

 private:
  const PathGuard& paths_;
  config::Store cfg_;
};

}  // namespace korvel::app
