// api/endpoints.h: the paths of the KORVEL Cloud studio API, relative to the
// tenant's address. The cloud client calls them and the development cloud
// (tools/cloud-dev) answers them, both from these names.
#pragma once

namespace korvel::api {

inline constexpr const char* kLoginPath = "/api/studio/auth/login";  // e-mail and password
inline constexpr const char* kPairingCodePath = "/api/studio/auth/code";  // a pairing code from the cloud
inline constexpr const char* kMePath = "/api/studio/me";  // the session's account
inline constexpr const char* kAgentStepPath = "/api/studio/agent/step";  // the Autopilot's next action
inline constexpr const char* kGuidePath = "/api/studio/guide";  // an educational guide
inline constexpr const char* kDubTranslatePath = "/api/studio/dub/translate";
inline constexpr const char* kTTSPath = "/api/studio/tts";  // one voice clip
inline constexpr const char* kAnalyzePath = "/api/studio/analyze";  // proxy and click log to a script
inline constexpr const char* kPublishPath = "/api/studio/publish";  // the final video

}  // namespace korvel::api
