// Every record the studio reads from a file, the page, the cloud or the
// browser. The first byte picks the record, the rest is its JSON text. A
// record written back must read again without error and write the same text.
#include "api/records.h"
#include "autopilot/records.h"
#include "base/json.h"
#include "cdp/cookie.h"
#include "config/brand_kit.h"
#include "config/state.h"
#include "dubbing/dub_records.h"
#include "dubbing/job_records.h"
#include "eduguide/guide.h"
#include "fuzz_input.h"
#include "project/click_log.h"
#include "recorder/devices.h"
#include "recorder/options.h"
#include "render/assemble_request.h"
#include "render/render_settings.h"

namespace {

using namespace korvel;

template <typename T>
void check(std::string_view text) {
  auto first = base::DecodeRecord<T>(text);
  const std::string written = base::DumpJson(first->toJson());
  auto second = base::DecodeRecord<T>(written);
  if (!second.ok()) __builtin_trap();
  if (base::DumpJson(second->toJson()) != written) __builtin_trap();
}

using Checker = void (*)(std::string_view);
const Checker kRecords[] = {
    check<api::ScriptResponse>,
    check<api::LoginResponse>,
    check<api::MeResponse>,
    check<api::AgentStepRequest>,
    check<api::AgentStepResponse>,
    check<api::EduGuideRequest>,
    check<api::EduGuideResponse>,
    check<api::DubTranslateRequest>,
    check<api::DubTranslateResponse>,
    check<api::TTSResponse>,
    check<api::PublishRequest>,
    check<api::PublishResponse>,
    check<api::APIErrorBody>,
    check<config::State>,
    check<config::BrandKit>,
    check<recorder::Options>,
    check<project::EventLog>,
    check<recorder::MediaDevices>,
    check<render::AssembleRequest>,
    check<dubbing::DubProject>,
    check<dubbing::TranslateRequest>,
    check<dubbing::GenerateVoicesRequest>,
    check<dubbing::RenderRequest>,
    check<eduguide::EduGuide>,
    check<eduguide::GenerateRequest>,
    check<eduguide::ExportRequest>,
    check<autopilot::RunRequest>,
    check<autopilot::Recipe>,
    check<cdp::Cookie>,
    check<render::RenderSettings>,
    check<render::RenderSettingsFile>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  kRecords[in.takeByte() % std::size(kRecords)](in.rest());
  return 0;
}
