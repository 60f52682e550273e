// cdp/page.h: a page (a "page" target) of a browser and the elements found in
// it. A Page is a cheap handle; a view made by WithTimeout bounds every
// operation started through it, and the elements it finds, by one deadline.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/json_fields.h"
#include "base/result.h"
#include "cdp/pdf.h"

namespace korvel::cdp {

class Connection;
class Element;

// Target.TargetInfo.
struct TargetInfo {
  std::string targetId;
  std::string type;
  std::string title;
  std::string url;
  bool attached = false;
  std::string openerId;
  std::string browserContextId;

  KORVEL_JSON_RECORD(TargetInfo);
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v("targetId", s.targetId);
    v("type", s.type);
    v("title", s.title);
    v("url", s.url);
    v("attached", s.attached);
    v("openerId", s.openerId);
    v("browserContextId", s.browserContextId);
  }
};

class Page {
 public:
  Page() = default;  // an empty handle: its operations answer an error
  Page(std::shared_ptr<Connection> conn, std::string target_id);

  const std::string& TargetID() const { return target_id_; }
  // The same page with its operations bounded by now + `limit` (a nearer
  // deadline already set is kept).
  Page WithTimeout(base::Clock::duration limit) const;

  base::Result<TargetInfo> Info(const base::Context& ctx) const;
  base::Error Activate(const base::Context& ctx) const;
  // Navigates and answers once the new document is committed; a navigation
  // the browser could not make (unreachable address...) is an error.
  base::Error Navigate(const base::Context& ctx, const std::string& url) const;
  // Waits for the load event of the current document (at once when it has
  // loaded already).
  base::Error WaitLoad(const base::Context& ctx) const;
  // Calls a JavaScript function (its source, e.g. "(a, b) => a + b") with the
  // arguments, awaits the promise it returns and answers the value as JSON
  // (null for undefined). A thrown error or a rejected promise is an error.
  base::Result<base::Json> Evaluate(const base::Context& ctx, const std::string& function,
                                    const std::vector<base::Json>& args = {}) const;
  // The visible area as JPEG bytes at `quality` (0-100).
  base::Result<std::string> ScreenshotJPEG(const base::Context& ctx, int quality) const;
  // The first element matching a CSS selector, retried until it exists or the
  // context (or this view's deadline) ends.
  base::Result<Element> Find(const base::Context& ctx, const std::string& selector) const;
  // Types text at the focus, as an input method would.
  base::Error InsertText(const base::Context& ctx, const std::string& text) const;
  // Prints to PDF and reads the whole document from the stream.
  base::Result<std::string> PrintToPDF(const base::Context& ctx, const PrintOptions& opts) const;
  base::Error Close(const base::Context& ctx) const;

 private:
  friend class Element;
  struct Bounded;
  Bounded bound(const base::Context& ctx) const;
  base::Result<std::string> session(const base::Context& ctx) const;
  base::Result<base::Json> call(const base::Context& ctx, const std::string& method, base::Json params) const;
  base::Result<base::Json> browserCall(const base::Context& ctx, const std::string& method, base::Json params) const;
  base::Result<base::Json> callFunctionOn(const base::Context& ctx, const std::string& object_id,
                                          const std::string& function, const std::vector<base::Json>& args) const;

  std::shared_ptr<Connection> conn_;
  std::string target_id_;
  std::optional<base::Clock::time_point> deadline_;
};

// An element of a page, held by the page's JavaScript engine until its
// document goes away. Operations share the deadline of the view that found it.
class Element {
 public:
  Element() = default;  // an empty handle: its operations answer an error
  // Scrolls it into view, moves the mouse over its centre, waits until it is
  // enabled, then presses and releases `button` ("left", "middle", "right")
  // `count` times.
  base::Error Click(const base::Context& ctx, const std::string& button = "left", int count = 1) const;
  // Selects all its text (the value of a field, the content of other elements).
  base::Error SelectAll(const base::Context& ctx) const;
  // Focuses it and inserts the text.
  base::Error EnterText(const base::Context& ctx, const std::string& text) const;
  // Calls a function with the element as `this`; answers its value as JSON.
  base::Result<base::Json> Call(const base::Context& ctx, const std::string& function,
                                const std::vector<base::Json>& args = {}) const;

 private:
  friend class Page;
  Element(Page page, std::string object_id) : page_(std::move(page)), object_id_(std::move(object_id)) {}
  base::Result<std::pair<double, double>> centre(const base::Context& ctx) const;

  Page page_;
  std::string object_id_;
};

}  // namespace korvel::cdp
