// app/local_media.h: the page's media address. Files of the projects folder
// and of the brand assets folder are served at "/local-media?path=..." (links
// resolved before comparing, and the opened file checked against the same
// folders by the bridge); anything else is refused.
#pragma once

#include "platform/shell.h"

namespace korvel::app {

platform::LocalReply ServeLocalMedia(const platform::LocalRequest& req);

}  // namespace korvel::app
