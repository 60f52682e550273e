#include "cdp/page.h"

#include <chrono>

#include "cdp/base64.h"
#include "cdp/connection.h"
#include "cdp/texts.h"

namespace korvel::cdp {

using namespace std::chrono_literals;

namespace {

// How often lookups and the wait for an enabled element look again.
constexpr auto kRetryEvery = 100ms;
constexpr auto kEnabledPollEvery = 50ms;
constexpr auto kCloseWait = 5s;

std::string str(const base::Json& j, const char* key) {
  if (!j.is_object()) return "";
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

// The text of a JavaScript exception as the page would print it.
base::Error exceptionError(const base::Json& details) {
  std::string text;
  if (details.contains("exception") && details["exception"].is_object())
    text = str(details["exception"], "description");
  if (text.empty() && details.contains("exception")) {
    const auto& ex = details["exception"];
    if (ex.is_object() && ex.contains("value"))
      text = ex["value"].is_string() ? ex["value"].get<std::string>() : base::DumpJsonCompact(ex["value"]);
  }
  if (text.empty()) text = str(details, "text");
  return base::Error(kErrJavaScript + text);
}

}  // namespace

// Holds the context for one method and cancels it on every way out, early returns included.
// `cancel` is null when the page has no deadline and the caller's context is used as it is.
struct Page::Bounded {
  base::Context ctx;
  base::CancelFunc cancel;
  ~Bounded() {
    if (cancel) cancel();
  }
};

Page::Page(std::shared_ptr<Connection> conn, std::string target_id)
    : conn_(std::move(conn)), target_id_(std::move(target_id)) {}

// The limit becomes a fixed moment now, so it is one budget for all calls made through the view,
// not one for each. Nesting can only shorten it: a 30 s view of a 10 s view still ends with the 10
// s.
Page Page::WithTimeout(base::Clock::duration limit) const {
  Page view = *this;
  auto deadline = base::Clock::now() + limit;
  if (!view.deadline_ || deadline < *view.deadline_) view.deadline_ = deadline;
  return view;
}

Page::Bounded Page::bound(const base::Context& ctx) const {
  if (!deadline_) return Bounded{ctx, nullptr};
  auto [child, cancel] = base::Context::WithDeadline(ctx, *deadline_);
  // Has to be returned directly: a named copy could run ~Bounded on the way out and cancel the
  // context before the caller uses it.
  return Bounded{child, cancel};
}

base::Result<std::string> Page::session(const base::Context& ctx) const {
  if (!conn_) return base::Error(kNoBrowser);
  return conn_->SessionFor(ctx, target_id_);
}

base::Result<base::Json> Page::browserCall(const base::Context& ctx, const std::string& method,
                                           base::Json params) const {
  if (!conn_) return base::Error(kNoBrowser);
  return conn_->Call(ctx, method, std::move(params));
}

base::Result<base::Json> Page::call(const base::Context& ctx, const std::string& method, base::Json params) const {
  TRY(auto sid, session(ctx));
  // conn_ is not null here, since session has already failed without one.
  return conn_->Call(ctx, method, std::move(params), sid);
}

base::Result<TargetInfo> Page::Info(const base::Context& ctx) const {
  auto b = bound(ctx);
  TRY(auto res, browserCall(b.ctx, "Target.getTargetInfo", {{"targetId", target_id_}}));
  if (!res.contains("targetInfo")) return base::Error(kErrNoTargetInfo);
  return TargetInfo::fromJson(res["targetInfo"]);
}

base::Error Page::Activate(const base::Context& ctx) const {
  auto b = bound(ctx);
  return browserCall(b.ctx, "Target.activateTarget", {{"targetId", target_id_}}).error();
}

base::Error Page::Navigate(const base::Context& ctx, const std::string& url) const {
  auto b = bound(ctx);
  TRY(auto sid, session(b.ctx));
  // Set before the command goes out, so that a load event arriving ahead of the answer can clear
  // it. Set afterwards, the flag could stay true with no event left to come.
  conn_->SetLoading(sid, true);
  auto res = conn_->Call(b.ctx, "Page.navigate", {{"url", url}}, sid);
  std::string failure = res.ok() ? str(*res, "errorText") : "";
  if (!res.ok() || !failure.empty() || str(*res, "loaderId").empty()) {
    // Failed, or moved within the same document: no load event will come.
    conn_->SetLoading(sid, false);
  }
  if (!res.ok()) return res.error();
  if (!failure.empty()) return base::Error(failure);
  return {};
}

base::Error Page::WaitLoad(const base::Context& ctx) const {
  auto b = bound(ctx);
  TRY(auto sid, session(b.ctx));
  // Taken before anything is asked, so a load that finishes during the queries below raises the
  // count past this one instead of being missed. If a navigation is already under way the queries
  // are skipped and the next load is awaited.
  auto state = conn_->Load(sid);
  if (!state.loading) {
    // No navigation seen since attaching: the document may have loaded before.
    // A tab opened by a link still shows its empty first document while its
    // navigation is pending; that one's load is not the one wanted.
    TRY(auto doc, conn_->Call(b.ctx, "Runtime.evaluate",
                              {{"expression", "[document.readyState, location.href]"}, {"returnByValue", true}}, sid));
    TRY(auto target, browserCall(b.ctx, "Target.getTargetInfo", {{"targetId", target_id_}}));
    // Read again because the two calls took time: a higher count means a load finished meanwhile,
    // and `loading` now set means a navigation began.
    auto now = conn_->Load(sid);
    if (now.loads > state.loads) return {};
    // Both arms yield temporaries; binding to a const reference keeps the chosen one alive to the
    // end of the block.
    const base::Json& value = doc.contains("result") ? doc["result"].value("value", base::Json()) : base::Json();
    bool complete = value.is_array() && value.size() == 2 && value[0] == "complete";
    std::string href = complete && value[1].is_string() ? value[1].get<std::string>() : "";
    std::string target_url = target.contains("targetInfo") ? str(target["targetInfo"], "url") : "";
    // A document at about:blank while the browser lists another address is still waiting for its
    // navigation. A tab meant to stay at about:blank shows it in both places and counts as loaded.
    bool pending = href == "about:blank" && !target_url.empty() && target_url != "about:blank";
    if (!now.loading && complete && !pending) return {};
  }
  return conn_->WaitForLoadAfter(b.ctx, sid, state.loads);
}

base::Result<base::Json> Page::callFunctionOn(const base::Context& ctx, const std::string& object_id,
                                              const std::string& function, const std::vector<base::Json>& args) const {
  base::Json arguments = base::Json::array();
  for (const auto& a : args) arguments.push_back({{"value", a}});
  base::Json params = {{"functionDeclaration", function},
                       {"objectId", object_id},
                       {"arguments", arguments},
                       {"awaitPromise", true},
                       {"returnByValue", true}};
  TRY(auto res, call(ctx, "Runtime.callFunctionOn", std::move(params)));
  if (res.contains("exceptionDetails")) return exceptionError(res["exceptionDetails"]);
  if (res.contains("result") && res["result"].is_object() && res["result"].contains("value"))
    return res["result"]["value"];
  return base::Json();
}

base::Result<base::Json> Page::Evaluate(const base::Context& ctx, const std::string& function,
                                        const std::vector<base::Json>& args) const {
  auto b = bound(ctx);
  // The function runs with the page's global object as `this`, in the main
  // frame's current document.
  TRY(auto global, call(b.ctx, "Runtime.evaluate", {{"expression", "globalThis"}}));
  std::string object_id = global.contains("result") ? str(global["result"], "objectId") : "";
  if (object_id.empty()) return base::Error(kErrNoGlobalObject);
  auto value = callFunctionOn(b.ctx, object_id, function, args);
  // Released so that a long run of calls does not pile handles up in the page.
  base::IgnoreError(call(b.ctx, "Runtime.releaseObject", {{"objectId", object_id}}),
                    "a handle not released goes with the page");
  return value;
}

base::Result<std::string> Page::ScreenshotJPEG(const base::Context& ctx, int quality) const {
  auto b = bound(ctx);
  TRY(auto res, call(b.ctx, "Page.captureScreenshot", {{"format", "jpeg"}, {"quality", quality}}));
  return DecodeBase64(str(res, "data"));
}

base::Result<Element> Page::Find(const base::Context& ctx, const std::string& selector) const {
  auto b = bound(ctx);
  base::Json params = {{"expression", "document.querySelector(" + base::DumpJsonCompact(selector) + ")"}};
  for (;;) {
    auto res = call(b.ctx, "Runtime.evaluate", params);
    if (!res.ok()) {
      if (res.error().isContextEnd()) return base::Errorf(kErrElementNotFoundFmt, selector, res.error());
      return res.error();
    }
    if (res->contains("exceptionDetails")) return exceptionError((*res)["exceptionDetails"]);
    std::string object_id = res->contains("result") ? str((*res)["result"], "objectId") : "";
    if (!object_id.empty()) return Element(*this, object_id);
    if (!b.ctx.SleepFor(kRetryEvery)) return base::Errorf(kErrElementNotFoundFmt, selector, b.ctx.Err());
  }
}

base::Error Page::InsertText(const base::Context& ctx, const std::string& text) const {
  auto b = bound(ctx);
  return call(b.ctx, "Input.insertText", {{"text", text}}).error();
}

base::Result<std::string> Page::PrintToPDF(const base::Context& ctx, const PrintOptions& opts) const {
  auto b = bound(ctx);
  TRY(auto res, call(b.ctx, "Page.printToPDF", PrintToPDFParams(opts)));
  std::string handle = str(res, "stream");
  if (handle.empty()) return base::Error(kErrPdfNoStream);
  std::string pdf;
  base::Error err;
  for (;;) {
    auto piece = call(b.ctx, "IO.read", {{"handle", handle}, {"size", 1 << 20}});
    if (!piece.ok()) {
      err = piece.error();
      break;
    }
    std::string data = str(*piece, "data");
    if (piece->value("base64Encoded", false)) {
      auto bytes = DecodeBase64(data);
      if (!bytes.ok()) {
        err = bytes.error();
        break;
      }
      pdf += *bytes;
    } else {
      pdf += data;
    }
    if (piece->value("eof", false)) break;
  }
  base::Error closed = call(b.ctx, "IO.close", {{"handle", handle}}).error();
  if (err) return err;
  if (closed) return closed;
  return pdf;
}

base::Error Page::Close(const base::Context& ctx) const {
  auto b = bound(ctx);
  RETURN_IF_ERROR(browserCall(b.ctx, "Target.closeTarget", {{"targetId", target_id_}}).error());
  // The browser closes the tab after answering; the detach of our session
  // tells when it is really gone (and drops it from the page list).
  auto [wait_ctx, cancel] = base::Context::WithTimeout(b.ctx, kCloseWait);
  base::Error err = conn_->WaitDetached(wait_ctx, target_id_);
  cancel();
  // Running out of time is not reported, as the browser has already accepted the close command;
  // other failures of the wait are.
  return err && !err.isDeadline() ? err : base::Error();
}

// Element.

base::Result<base::Json> Element::Call(const base::Context& ctx, const std::string& function,
                                       const std::vector<base::Json>& args) const {
  auto b = page_.bound(ctx);
  return page_.callFunctionOn(b.ctx, object_id_, function, args);
}

base::Result<std::pair<double, double>> Element::centre(const base::Context& ctx) const {
  TRY(auto res, page_.call(ctx, "DOM.getContentQuads", {{"objectId", object_id_}}));
  if (!res.contains("quads") || !res["quads"].is_array() || res["quads"].empty()) {
    return base::Error(kErrElementHidden);
  }
  const auto& q = res["quads"][0];
  if (!q.is_array() || q.size() < 8) return base::Error(kErrBadQuads);
  double x = 0, y = 0;
  for (size_t i = 0; i < 8; i += 2) {
    if (!q[i].is_number() || !q[i + 1].is_number()) return base::Error(kErrBadQuads);
    x += q[i].get<double>();
    y += q[i + 1].get<double>();
  }
  return std::make_pair(x / 4, y / 4);
}

base::Error Element::Click(const base::Context& ctx, const std::string& button, int count) const {
  auto b = page_.bound(ctx);
  RETURN_IF_ERROR(page_.call(b.ctx, "DOM.scrollIntoViewIfNeeded", {{"objectId", object_id_}}).error());
  TRY(auto at, centre(b.ctx));
  auto move = [&](std::pair<double, double> p) {
    return page_.call(b.ctx, "Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", p.first}, {"y", p.second}})
        .error();
  };
  RETURN_IF_ERROR(move(at));
  for (;;) {
    TRY(auto enabled, page_.callFunctionOn(b.ctx, object_id_, "function() { return !this.matches(':disabled'); }", {}));
    if (enabled.is_boolean() && enabled.get<bool>()) break;
    if (!b.ctx.SleepFor(kEnabledPollEvery)) return base::Errorf(kErrElementDisabledFmt, b.ctx.Err());
  }
  // Enabling may move things around; press where the element is now.
  TRY(auto now, centre(b.ctx));
  if (now != at) RETURN_IF_ERROR(move(now));
  for (int i = 1; i <= count; ++i) {
    for (const char* type : {"mousePressed", "mouseReleased"}) {
      base::Json ev = {{"type", type}, {"x", now.first}, {"y", now.second}, {"button", button}, {"clickCount", i}};
      RETURN_IF_ERROR(page_.call(b.ctx, "Input.dispatchMouseEvent", std::move(ev)).error());
    }
  }
  return {};
}

base::Error Element::SelectAll(const base::Context& ctx) const {
  // Text fields have a select method of their own; other elements get a range over their contents.
  // `this` is the element, because the call is made on its object id.
  static const char* kSelectAll = R"(function() {
  if (typeof this.select === 'function') { this.focus(); this.select(); return; }
  const range = document.createRange();
  range.selectNodeContents(this);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
})";
  return Call(ctx, kSelectAll).error();
}

base::Error Element::EnterText(const base::Context& ctx, const std::string& text) const {
  auto b = page_.bound(ctx);
  // Focus has to come first: Input.insertText names no element and writes to whatever has the
  // focus. Both commands share the one bound context.
  RETURN_IF_ERROR(page_.call(b.ctx, "DOM.focus", {{"objectId", object_id_}}).error());
  return page_.call(b.ctx, "Input.insertText", {{"text", text}}).error();
}

}  // namespace korvel::cdp
