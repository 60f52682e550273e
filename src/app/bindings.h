// app/bindings.h: the table of methods the page can call, in one place. Each
// entry decodes the page's JSON arguments into the method's parameters, calls
// it and encodes its result; an error rejects the call with its text.
#pragma once

#include "app/app.h"
#include "platform/shell.h"

namespace korvel::app {

platform::MethodTable BindMethods(App& app);

}  // namespace korvel::app
