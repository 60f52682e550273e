/*
 * Builds the table that joins the names the page calls to member functions of one App object. The
 * parameter and return types that bind deduces from each function decide how many arguments a call
 * must carry and how they and the result are converted. The entries listed here go in first, then
 * bindServices is handed the same table before it goes to the caller. The entries refer to the App
 * and don't own it, so it must outlive the table.
 */
#include "app/bindings.h"

#include "app/bind_method.h"
#include "recorder/devices.h"

namespace korvel::app {

// A change to a method's parameters changes what the page must send, with no edit here: a method
// of two parameters called with one argument is refused before it runs, with "se esperaban 2
// argumentos y llegaron 1". The quoted name and the member pointer are not checked against each
// other, so renaming a method in C++ leaves the page's name as it was. An overloaded method can't
// be listed in this form, because bind could not tell which overload is meant.
platform::MethodTable BindMethods(App& app) {
  using binding::bind;
  // One line per method.
  platform::MethodTable table = {
      bind(app, "GetStatus", &App::GetStatus),
      bind(app, "ConnectTenant", &App::ConnectTenant),
      bind(app, "ConnectWithCode", &App::ConnectWithCode),
      bind(app, "DisconnectTenant", &App::DisconnectTenant),
      bind(app, "GetAccountInfo", &App::GetAccountInfo),
      bind(app, "ListOpenWindows", &App::ListOpenWindows),
      bind(app, "ListMediaDevices", &App::ListMediaDevices),
      bind(app, "GetCaptureLimits", &App::GetCaptureLimits),
      bind(app, "MinimizeApp", &App::MinimizeApp),
      bind(app, "RestoreApp", &App::RestoreApp),
      bind(app, "EnterFloatingBar", &App::EnterFloatingBar),
      bind(app, "ExitFloatingBar", &App::ExitFloatingBar),
      bind(app, "LeaveRecordedArea", &App::LeaveRecordedArea),
      bind(app, "OpenExternalURL", &App::OpenExternalURL),
      bind(app, "OpenFolder", &App::OpenFolder),
      bind(app, "PlayVideo", &App::PlayVideo),
      bind(app, "OpenLocalFile", &App::OpenLocalFile),
      bind(app, "ListProjects", &App::ListProjects),
      bind(app, "DeleteProject", &App::DeleteProject),
      bind(app, "CanMoveToTrash", &App::CanMoveToTrash),
      bind(app, "RestoreFromTrash", &App::RestoreFromTrash),
      bind(app, "LoadProjectScript", &App::LoadProjectScript),
      bind(app, "SaveScript", &App::SaveScript),
      bind(app, "ImportVideoFile", &App::ImportVideoFile),
      bind(app, "StartRecording", &App::StartRecording),
      bind(app, "PauseRecording", &App::PauseRecording),
      bind(app, "ResumeRecording", &App::ResumeRecording),
      bind(app, "StopRecording", &App::StopRecording),
      bind(app, "AnalyzeRecording", &App::AnalyzeRecording),
      bind(app, "GenerateNarration", &App::GenerateNarration),
      bind(app, "RenderSegmentedVideo", &App::RenderSegmentedVideo),
      bind(app, "PublishToKorvel", &App::PublishToKorvel),
      bind(app, "CancelJob", &App::CancelJob),
      bind(app, "StartAutopilot", &App::StartAutopilot),
      bind(app, "ContinueAutopilot", &App::ContinueAutopilot),
      bind(app, "StopAutopilot", &App::StopAutopilot),
      bind(app, "GetDubLanguages", &App::GetDubLanguages),
      bind(app, "ListProjectDubs", &App::ListProjectDubs),
      bind(app, "LoadProjectDub", &App::LoadProjectDub),
      bind(app, "SaveProjectDub", &App::SaveProjectDub),
      bind(app, "DeleteProjectDub", &App::DeleteProjectDub),
      bind(app, "TranslateProjectDub", &App::TranslateProjectDub),
      bind(app, "GenerateDubVoices", &App::GenerateDubVoices),
      bind(app, "RenderDubVideo", &App::RenderDubVideo),
      bind(app, "CancelDubbing", &App::CancelDubbing),
      bind(app, "GenerateEduGuide", &App::GenerateEduGuide),
      bind(app, "LoadEduGuide", &App::LoadEduGuide),
      bind(app, "SaveEduGuide", &App::SaveEduGuide),
      bind(app, "RecaptureGuideFrame", &App::RecaptureGuideFrame),
      bind(app, "ExportEduGuide", &App::ExportEduGuide),
      bind(app, "GetPageChoices", &App::GetPageChoices),
      bind(app, "SavePageChoices", &App::SavePageChoices),
      bind(app, "GetBrandKit", &App::GetBrandKit),
      bind(app, "SaveBrandKit", &App::SaveBrandKit),
      bind(app, "SyncBrandKitFromCloud", &App::SyncBrandKitFromCloud),
      bind(app, "SelectBrandFile", &App::SelectBrandFile),
  };
  // Has to come before the return: the caller receives the table as finished, and nothing here
  // adds to it afterwards.
  app.bindServices(table);
  return table;
}

}  // namespace korvel::app
