#include "config/store.h"

#include "base/files.h"
#include "config/folders.h"
#include "config/texts.h"
#include "platform/data_protection.h"

namespace korvel::config {
namespace {

platform::DataProtector protectorFor(const std::string& settingsPath) {
  return platform::DataProtector(base::DirName(settingsPath));
}

}  // namespace

Store::Store(std::string path) : path_(std::move(path)) {}

Store NewStore() { return Store(SettingsPath()); }

base::Result<State> Store::Load() const {
  auto text = base::ReadFile(path_);
  if (!text.ok()) {
    if (text.error().isNotFound()) return State{};
    return base::Result<State>(State{}, base::Errorf(kErrReadSettingsFmt, text.error()));
  }
  auto parsed = base::ParseJson(*text);
  if (!parsed.ok()) {
    return base::Result<State>(State{}, base::Errorf(kErrSettingsDamagedFmt, path_, parsed.error()));
  }
  if (!parsed->is_object()) {
    return base::Result<State>(State{}, base::Errorf(kErrSettingsNotObjectFmt, path_));
  }
  auto decoded = State::fromJson(*parsed);
  State state = std::move(decoded.value());
  base::Error err;
  if (!decoded.ok()) err = base::Errorf(kErrSettingsBadValuesFmt, path_, decoded.error());

  if (platform::DataProtector::IsProtected(state.access_token)) {
    auto opened = protectorFor(path_).Unprotect(state.access_token);
    if (opened.ok()) {
      state.access_token = std::move(opened.value());
    } else {
      state.access_token.clear();
      if (!err) err = base::Errorf(kErrOpenTokenFmt, opened.error());
    }
  }
  return base::Result<State>(std::move(state), err);
}

base::Error Store::Save(const State& state) const {
  if (base::Error made = base::MkdirAll(base::DirName(path_), 0700)) {
    return base::Errorf(kErrMakeSettingsFolderFmt, made);
  }
  base::Json j = state.toJson();
  if (!state.access_token.empty()) {
    auto sealed = protectorFor(path_).Protect(state.access_token);
    if (!sealed.ok()) return base::Errorf(kErrSealTokenFmt, sealed.error());
    j["access_token"] = sealed.value();
  }
  if (base::Error written = base::WriteFileAtomic(path_, base::DumpJson(j), 0600)) {
    return base::Errorf(kErrSaveSettingsFmt, written);
  }
  return {};
}

base::Error Store::Clear() const {
  if (base::Error removed = base::RemoveFile(path_)) {
    return base::Errorf(kErrRemoveSettingsFmt, removed);
  }
  return {};
}

}  // namespace korvel::config
