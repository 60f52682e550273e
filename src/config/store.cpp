/*
 * Loads and saves the settings file while keeping the access token out of it in plain form. On
 * disk the token field holds either a marker, meaning the secret service has the token, or a
 * sealed text; Load resolves both to the usable token and Save chooses between them. Secrets are
 * filed under the settings folder, so the same path must be used to save and to load.
 */
#include "config/store.h"

#include "base/files.h"
#include "config/texts.h"

namespace korvel::config {

Store::Store(std::string path, std::shared_ptr<const TokenSafe> safe, TokenPlace place)
    : path_(std::move(path)), safe_(std::move(safe)), place_(place) {}

std::string Store::dir() const { return base::DirName(path_); }

// The preference is tested first, so the service is not queried when another place was chosen.
bool Store::secretServiceFirst() const { return place_ == TokenPlace::kSecretServiceFirst && safe_->ServiceRuns(); }

// A State comes back even with an error: empty when the file cannot be read or parsed, otherwise
// with the fields that could be decoded. A missing file is a normal first start, not an error.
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

  // A marker or sealed text that cannot be resolved is cleared, so connected() turns false instead
  // of the stored form being used as a token. Text that is neither is kept unchanged.
  if (state.access_token == kTokenInSecretService) {
    auto kept =
        secretServiceFirst() ? safe_->Lookup(dir()) : base::Result<std::string>(base::Error(kErrNoSecretService));
    if (kept.ok() && kept->empty()) kept = base::Error(kErrTokenNotInSecretService);
    if (kept.ok()) {
      state.access_token = std::move(kept.value());
    } else {
      state.access_token.clear();
      // An earlier decoding error takes precedence over the token's.
      if (err.ok()) err = base::Errorf(kErrOpenTokenFmt, kept.error());
    }
  } else if (safe_->IsSealed(state.access_token)) {
    auto opened = safe_->Unseal(dir(), state.access_token);
    if (opened.ok()) {
      state.access_token = std::move(opened.value());
    } else {
      state.access_token.clear();
      if (err.ok()) err = base::Errorf(kErrOpenTokenFmt, opened.error());
    }
  }
  return base::Result<State>(std::move(state), err);
}

base::Error Store::Save(const State& state) const {
  if (base::Error made = base::MkdirAll(base::DirName(path_), 0700)) {
    return base::Errorf(kErrMakeSettingsFolderFmt, made);
  }
  base::Json j = state.toJson();
  const bool service = secretServiceFirst();
  if (state.access_token.empty()) {
    if (service) base::IgnoreError(safe_->Forget(dir()), "disconnected: nothing left behind");
  } else if (service && safe_->Keep(dir(), state.access_token).ok()) {
    j["access_token"] = kTokenInSecretService;
  } else {
    // No service, or it would not keep it: sealed in the file as before.
    auto sealed = safe_->Seal(dir(), state.access_token);
    // Returning here leaves the previous settings file untouched.
    if (!sealed.ok()) return base::Errorf(kErrSealTokenFmt, sealed.error());
    j["access_token"] = sealed.value();
  }
  if (base::Error written = base::WriteFileAtomic(path_, base::DumpJson(j), 0600)) {
    return base::Errorf(kErrSaveSettingsFmt, written);
  }
  return {};
}

// The file goes first: if it cannot be removed, the service entry stays and a marker in the file
// can still be resolved.
base::Error Store::Clear() const {
  if (base::Error removed = base::RemoveFile(path_)) {
    return base::Errorf(kErrRemoveSettingsFmt, removed);
  }
  if (secretServiceFirst())
    base::IgnoreError(safe_->Forget(dir()),
                      "the settings file is gone; a keyring entry left holds only a spent session");
  return {};
}

// Inspects the raw file because Load hides how the token was stored. Once moved, the marker ends
// later calls early, without rewriting the file.
base::Error Store::MoveTokenToSecretService() const {
  if (!secretServiceFirst()) return {};
  auto text = base::ReadFile(path_);
  if (!text.ok()) return text.error().isNotFound() ? base::Error() : base::Errorf(kErrReadSettingsFmt, text.error());
  auto parsed = base::ParseJson(*text);
  if (!parsed.ok() || !parsed->is_object()) return {};  // Load reports a damaged file
  auto token = parsed->find("access_token");
  if (token == parsed->end() || !token->is_string() || token->get<std::string>().empty() ||
      token->get<std::string>() == kTokenInSecretService) {
    return {};
  }
  auto loaded = Load();
  // Saving after a partial load would overwrite the file without the fields or token that failed
  // to load.
  if (!loaded.ok() || loaded->access_token.empty()) return loaded.error();
  // Save keeps it in the service and writes the file without it.
  return Save(*loaded);
}

}  // namespace korvel::config
