#include "app/account_service.h"

#include "api/client.h"
#include "app/bind_method.h"
#include "app/texts.h"

namespace korvel::app {

AccountService::AccountService(ServiceHost& host, config::Store cfg, std::shared_ptr<api::Client> client,
                               std::function<AppStatus()> status)
    : host_(host), cfg_(std::move(cfg)), client_(std::move(client)), status_(std::move(status)) {}

void AccountService::AddMethods(platform::MethodTable& table) {
  using binding::bind;
  table.insert(table.end(), {
                                bind(*this, "ConnectTenant", &AccountService::ConnectTenant),
                                bind(*this, "ConnectWithCode", &AccountService::ConnectWithCode),
                                bind(*this, "DisconnectTenant", &AccountService::DisconnectTenant),
                                bind(*this, "GetAccountInfo", &AccountService::GetAccountInfo),
                            });
}

void AccountService::CancelJobs() { calls_.CancelAll(); }

base::Result<AppStatus> AccountService::finishLogin(const base::Result<api::LoginResponse>& login) {
  if (!login.ok()) return base::Result<AppStatus>(status_(), login.error());
  // A fresh state: the brand kit and the last Autopilot address of another
  // session are not carried over.
  config::State state;
  state.tenant_url = login->tenant_url;
  state.tenant_name = login->tenant_name;
  state.user_name = login->user_name;
  state.access_token = login->access_token;
  if (base::Error err = cfg_.Save(state)) {
    return base::Result<AppStatus>(status_(), base::Errorf(kErrSaveSessionFmt, err));
  }
  client_->Configure(login->tenant_url, login->access_token);
  return status_();
}

base::Result<AppStatus> AccountService::ConnectTenant(const std::string& tenantURL, const std::string& email,
                                                      const std::string& password) {
  JobGroup::Job job = calls_.Start(host_.baseContext());
  return finishLogin(EndedByUser(client_->Login(job.ctx(), tenantURL, email, password), job, kLoginCanceled));
}

base::Result<AppStatus> AccountService::ConnectWithCode(const std::string& code, const std::string& serverURL) {
  JobGroup::Job job = calls_.Start(host_.baseContext());
  return finishLogin(EndedByUser(client_->LoginWithCode(job.ctx(), serverURL, code), job, kLoginCanceled));
}

base::Error AccountService::DisconnectTenant() {
  client_->Configure("", "");
  return cfg_.Clear();
}

base::Result<api::MeResponse> AccountService::GetAccountInfo() {
  JobGroup::Job job = calls_.Start(host_.baseContext());
  return EndedByUser(client_->GetMe(job.ctx()), job, kAccountInfoCanceled);
}

}  // namespace korvel::app
