// app/account_service.h: the tenant connection from the page: logging in with
// an address, e-mail and password or with a pairing code, logging out, and
// the account's details. A new session replaces the saved one whole (the
// brand kit and the last Autopilot address of another session are not
// carried over). The log-in and account calls stop with CancelJob.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api/records.h"
#include "app/app_status.h"
#include "app/feature_service.h"
#include "app/job_slot.h"
#include "app/service_host.h"
#include "base/result.h"
#include "config/store.h"

namespace korvel::api {
class Client;
}

namespace korvel::app {

class AccountService : public FeatureService {
 public:
  // `status` is the application's status, answered after a log-in.
  AccountService(ServiceHost& host, config::Store cfg, std::shared_ptr<api::Client> client,
                 std::function<AppStatus()> status);

  void AddMethods(platform::MethodTable& table) override;
  void CancelJobs() override;

  base::Result<AppStatus> ConnectTenant(const std::string& tenantURL, const std::string& email,
                                        const std::string& password);
  base::Result<AppStatus> ConnectWithCode(const std::string& code, const std::string& serverURL);
  base::Error DisconnectTenant();
  base::Result<api::MeResponse> GetAccountInfo();

 private:
  base::Result<AppStatus> finishLogin(const base::Result<api::LoginResponse>& login);

  ServiceHost& host_;
  config::Store cfg_;
  std::shared_ptr<api::Client> client_;
  std::function<AppStatus()> status_;
  JobGroup calls_;  // log-in and account calls, several at once
};

}  // namespace korvel::app
