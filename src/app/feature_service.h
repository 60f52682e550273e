// app/feature_service.h: the shape of one feature of the studio as the
// application sees it (how a service is written and added: app/app.h). A
// service answers its own page methods, owns its own jobs, and takes part in
// the application's lifecycle only through these calls.
#pragma once

#include "base/context.h"
#include "platform/shell.h"

namespace korvel::app {

class FeatureService {
 public:
  virtual ~FeatureService() = default;

  // Adds the page methods this service answers to `table`, one line each
  // (app/bind_method.h). A name is bound by one service only.
  virtual void AddMethods(platform::MethodTable& table) = 0;
  // The shell has started with its run context (the window is there).
  virtual void Startup(const base::Context& /*ctx*/) {}
  // The page's CancelJob: stops this service's jobs that the page's stop ends.
  virtual void CancelJobs() {}
  // The window is closing: every job of this service ends, nothing is left
  // waiting on the page. By default what CancelJobs stops.
  virtual void Shutdown() { CancelJobs(); }
};

}  // namespace korvel::app
