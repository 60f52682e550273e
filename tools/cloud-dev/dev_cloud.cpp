#include "dev_cloud.h"

#include <httplib.h>
#include <sodium.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "agent.h"
#include "api/endpoints.h"
#include "api/records.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "base/timefmt.h"
#include "demo_app.h"
#include "logo.h"
#include "script_maker.h"
#include "speech.h"
#include "texts.h"

namespace korvel::clouddev {

using base::Json;
using httplib::Request;
using httplib::Response;

namespace {

// Past this many entries the oldest request is dropped, so a test that reads the log after a long
// run sees only the last 100.
constexpr size_t kRequestLogSize = 100;

// One planned disturbance for a path. Status and delay combine: delay 2000 with status 503 waits
// two seconds and then fails, while delay 2000 with status 0 waits and lets the route answer as
// usual.
struct Fault {
  int status = 0;  // 0: answer normally after the delay
  std::string body;
  // When empty, applyFault picks the type from the first character of the body.
  std::string content_type;
  int64_t delay_ms = 0;
  // How many more requests this fault applies to before the next one in the queue takes over.
  int remaining = 1;
};

void answerJson(Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(base::DumpJsonCompact(body), "application/json");
}

void answerMessage(Response& res, int status, const std::string& message) {
  answerJson(res, status, Json::object({{"message", message}}));
}

// Returns two hex digits per random byte. sodium_bin2hex also writes a terminating NUL, hence the
// extra character that is popped at the end: 16 bytes need a buffer of 33 and give 32 digits.
std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
  hex.pop_back();
  return hex;
}

std::string toBase64(const std::string& bin) {
  // The encoded length counts the NUL as well: 3 bytes of input give a buffer of 5 for 4
  // characters.
  std::string out(sodium_base64_ENCODED_LEN(bin.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

// The -1 for anything that is not a hex digit lets percentDecode tell a real escape from a stray
// percent sign.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes form encoding, where a plus is a space: "a%2Bb+c" becomes "a+b c", since %2B is 2 * 16 +
// 11 = 43, the plus sign. An incomplete or malformed escape is copied literally, so "100%" stays
// as it is.
std::string percentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%' && i + 2 < s.size() + 0 && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Splits on '&' and then on the first '='. A key without '=' maps to an empty value, a repeated
// key keeps its last value, and empty pairs are skipped: "a&&b=1" gives a = "" and b = "1".
std::map<std::string, std::string> formDecode(std::string_view body) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  // The bound includes body.size() because a trailing '&' puts the position right at the end;
  // substr then yields an empty pair and the loop breaks.
  while (at <= body.size()) {
    size_t amp = body.find('&', at);
    std::string_view pair = body.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at);
    size_t eq = pair.find('=');
    if (!pair.empty()) {
      out[percentDecode(pair.substr(0, eq))] = eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    at = amp + 1;
  }
  return out;
}

// On failure the 400 is already written to the response, so the caller only has to return. The
// output record is assigned only on success.
template <typename T>
bool decodeBody(const Request& req, Response& res, T& out) {
  auto r = base::DecodeRecord<T>(req.body);
  if (!r.ok()) {
    answerMessage(res, 400, "cuerpo JSON inválido: " + r.error().text());
    return false;
  }
  out = std::move(r).value();
  return true;
}

}  // namespace

struct DevCloud::Impl {
  std::string work_dir;
  std::string uploads_dir;
  httplib::Server server;
  int port = 0;

  // Guards stopping, tokens, asked_goals, faults, requests and next_asset, which handlers on
  // different threads touch. The directories and the port are set before Run and need no lock. The
  // mutex is not recursive, so no method that locks it may be called while it is held.
  std::mutex mu;
  std::condition_variable stopping_cv;
  bool stopping = false;
  // Tokens handed out by the login routes. They are not removed while the server lives, not even
  // by /dev/reset.
  std::set<std::string> tokens;
  // Keys made of the Authorization header and the goal, so the same goal under a new login gets
  // its question again.
  std::set<std::string> asked_goals;
  // One queue per exact request path, used up from the front.
  std::map<std::string, std::deque<Fault>> faults;
  std::deque<Json> requests;
  // Number of the next publication. It also names the stored files and is not set back by
  // /dev/reset.
  int64_t next_asset = 1001;

  std::string address() const { return fmt::format("http://127.0.0.1:{}", port); }

  // Leaves out the /dev/ routes, so that reading or clearing the log does not add to it. The
  // fields of `extra` land at the top level of the entry, beside method and path, and would
  // replace one of the same name.
  void record(const Request& req, Json extra = Json::object()) {
    if (base::StartsWith(req.path, "/dev/")) return;
    Json entry = Json::object();
    entry["method"] = req.method;
    entry["path"] = req.path;
    Json params = Json::object();
    for (const auto& [k, v] : req.params) params[k] = v;
    entry["params"] = params;
    Json headers = Json::object();
    for (const char* h : {"Accept", "Content-Type", "Authorization", "User-Agent"}) {
      if (req.has_header(h)) headers[h] = req.get_header_value(h);
    }
    entry["headers"] = headers;
    for (auto& [k, v] : extra.items()) entry[k] = v;
    // The entry is built before the lock is taken, so other handlers wait only for the push.
    std::lock_guard lock(mu);
    requests.push_back(std::move(entry));
    while (requests.size() > kRequestLogSize) requests.pop_front();
  }

  void recordJson(const Request& req) {
    Json extra = Json::object();
    auto parsed = base::ParseJson(req.body);
    // A body that is not valid JSON is logged as a plain string, so malformed requests can still
    // be inspected.
    extra["body"] = parsed.ok() ? *parsed : Json(req.body);
    record(req, extra);
  }

  // Looks up the text after "Bearer " among the tokens handed out. On false the 401 is already
  // written and the caller must return without answering again.
  bool authorized(const Request& req, Response& res) {
    std::string auth = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    bool ok = false;
    if (base::StartsWith(auth, prefix)) {
      std::lock_guard lock(mu);
      ok = tokens.count(auth.substr(prefix.size())) > 0;
    }
    if (!ok) answerMessage(res, 401, "sesión inválida o vencida: vuelve a conectar tu cuenta");
    return ok;
  }

  // Stalls without holding a server thread past shutdown.
  void stall(int64_t ms) {
    // wait_for releases the mutex while it sleeps, so other requests go on. The predicate ignores
    // spurious wake-ups and returns at once if Stop has already run.
    std::unique_lock lock(mu);
    stopping_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
  }

  // A fault queued for this path: true when it answered the request.
  bool applyFault(const Request& req, Response& res) {
    Fault f;
    {
      std::lock_guard lock(mu);
      auto it = faults.find(req.path);
      if (it == faults.end() || it->second.empty()) return false;
      // Copied because the queue entry may be popped on the next line, and because the delay and
      // the answer happen after the lock is released.
      f = it->second.front();
      // A fault with count 2 goes from 2 to 1 and stays in front; the second request takes it to 0
      // and removes it. A fault that only delays is used up in the same way.
      if (--it->second.front().remaining <= 0) it->second.pop_front();
      if (it->second.empty()) faults.erase(it);
    }
    // Must stay outside the locked block above, because stall takes the same mutex.
    if (f.delay_ms > 0) stall(f.delay_ms);
    // Without a status the fault was only a delay, and false tells the route to carry on with its
    // normal answer.
    if (f.status <= 0) return false;
    res.status = f.status;
    std::string type = f.content_type;
    if (type.empty()) {
      // The trimmed copy serves only to find the first character; the body is sent untouched, so a
      // deliberately broken "{..." still goes out as JSON.
      std::string t = base::TrimSpace(f.body);
      type = !t.empty() && (t[0] == '{' || t[0] == '[') ? "application/json" : "text/plain; charset=utf-8";
    }
    res.set_content(f.body, type);
    return true;
  }

  // Registers a new token with each login, so earlier sessions stay valid beside it. The token is
  // stored before the answer is built, so a client can use it as soon as it arrives.
  api::LoginResponse loginAnswer() {
    std::string token = "krv_dev_" + randomHex(16);
    {
      std::lock_guard lock(mu);
      tokens.insert(token);
    }
    api::LoginResponse r;
    // The tenant's address is this very server, which also serves the demo pages.
    r.tenant_url = address();
    r.tenant_name = "KORVEL Demo";
    r.user_name = "Demo KORVEL";
    r.access_token = token;
    r.permissions = {"studio.analyze", "studio.tts", "studio.publish", "studio.agent", "studio.guide", "studio.dub"};
    r.tokens_balance = 5000;
    return r;
  }

  void routes();
  void analyze(const Request& req, Response& res, const httplib::ContentReader& reader);
  void publish(const Request& req, Response& res, const httplib::ContentReader& reader);
  void tts(const Request& req, Response& res);
};

// The API handlers keep one order: log, fault, token, body. Logging first means that refused
// requests show up too, a fault wins over the token check, and a request with neither token nor
// valid body gets 401 rather than 400. The two login routes skip the token step, since they are
// where tokens come from.
void DevCloud::Impl::routes() {
  server.Post(api::kLoginPath, [this](const Request& req, Response& res) {
    recordJson(req);
    if (applyFault(req, res)) return;
    api::LoginRequest body;
    if (!decodeBody(req, res, body)) return;
    if (body.email != kDemoEmail || body.password != kDemoPassword) {
      return answerMessage(res, 401, "correo o contraseña incorrectos");
    }
    answerJson(res, 200, loginAnswer().toJson());
  });

  server.Post(api::kPairingCodePath, [this](const Request& req, Response& res) {
    recordJson(req);
    if (applyFault(req, res)) return;
    api::CodeLoginRequest body;
    if (!decodeBody(req, res, body)) return;
    if (body.code != kDemoPairingCode) return answerMessage(res, 401, "código de vinculación inválido o vencido");
    answerJson(res, 200, loginAnswer().toJson());
  });

  server.Get(api::kMePath, [this](const Request& req, Response& res) {
    record(req);
    if (applyFault(req, res)) return;
    if (!authorized(req, res)) return;
    api::MeResponse me;
    me.user_name = "Demo KORVEL";
    me.tenant_name = "KORVEL Demo";
    me.tokens_balance = 5000;
    const char* voices[][2] = {{"Aoede", "Aoede · femenina cálida"},
                               {"Puck", "Puck · masculina enérgica"},
                               {"Charon", "Charon · masculina grave"},
                               {"Kore", "Kore · femenina clara"}};
    for (const auto& v : voices) {
      api::VoiceOption o;
      o.id = v[0];
      o.label = v[1];
      o.provider = "korvel-dev";
      me.voices.push_back(o);
    }
    const struct {
      int64_t id;
      const char* channel;
      const char* type;
      const char* name;
    } accounts[] = {{101, "youtube", "channel", "KORVEL Demo en YouTube"},
                    {102, "linkedin", "page", "KORVEL Demo en LinkedIn"}};
    for (const auto& a : accounts) {
      api::SocialAccount s;
      s.id = a.id;
      s.channel = a.channel;
      s.type = a.type;
      s.name = a.name;
      me.social_accounts.push_back(s);
    }
    api::CloudBrandKit kit;
    kit.brand_name = "KORVEL Demo";
    kit.tagline = "Tutoriales que enseñan";
    kit.primary_color = "#7c3aed";
    kit.secondary_color = "#111827";
    kit.text_color = "#f9fafb";
    // address() holds the port actually bound, so the link also works when Bind was given port 0.
    // The logo route asks for no token.
    kit.logo_url = address() + "/dev/assets/logo.png";
    me.brand_kit = kit;
    answerJson(res, 200, me.toJson());
  });

  server.Post(api::kAgentStepPath, [this](const Request& req, Response& res) {
    recordJson(req);
    if (applyFault(req, res)) return;
    if (!authorized(req, res)) return;
    api::AgentStepRequest body;
    if (!decodeBody(req, res, body)) return;
    // The newline separates header and goal; a header value cannot contain one, so two different
    // pairs do not run together into one key.
    std::string key = req.get_header_value("Authorization") + "\n" + body.goal;
    bool asked;
    {
      std::lock_guard lock(mu);
      // Read before the insert and under the same lock: the first step of a login goal sees false
      // and can ask, the later ones see true. In the other order the question would count as asked
      // from the start.
      asked = asked_goals.count(key) > 0;
      if (GoalNeedsLogin(body.goal)) asked_goals.insert(key);
    }
    answerJson(res, 200, DecideStep(body, asked).toJson());
  });

  server.Post(api::kGuidePath, [this](const Request& req, Response& res) {
    recordJson(req);
    if (applyFault(req, res)) return;
    if (!authorized(req, res)) return;
    api::EduGuideRequest body;
    if (!decodeBody(req, res, body)) return;
    answerJson(res, 200, MakeGuide(body).toJson());
  });

  server.Post(api::kDubTranslatePath, [this](const Request& req, Response& res) {
    recordJson(req);
    if (applyFault(req, res)) return;
    if (!authorized(req, res)) return;
    api::DubTranslateRequest body;
    if (!decodeBody(req, res, body)) return;
    answerJson(res, 200, TranslateDub(body).toJson());
  });

  // The analyze and publish routes below take a ContentReader, so httplib hands them the body in
  // pieces rather than collecting it in req.body as it does here. That keeps large videos out of
  // memory.
  server.Post(api::kTTSPath, [this](const Request& req, Response& res) { tts(req, res); });
  server.Post(api::kAnalyzePath,
              [this](const Request& req, Response& res, const httplib::ContentReader& r) { analyze(req, res, r); });
  server.Post(api::kPublishPath,
              [this](const Request& req, Response& res, const httplib::ContentReader& r) { publish(req, res, r); });

  server.Get("/dev/assets/logo.png", [](const Request&, Response& res) { res.set_content(LogoPng(), "image/png"); });
  // The demo web application the Autopilot walks (its address is the demo tenant's own).
  server.Get(kDemoLoginPath, [](const Request&, Response& res) {
    res.set_content(DemoLoginPage(), "text/html; charset=utf-8");
  });
  server.Get(kDemoListPath, [](const Request&, Response& res) {
    res.set_content(DemoListPage(), "text/html; charset=utf-8");
  });

  // Stand-ins of the public translation services.
  auto google = [this](const Request& req, Response& res) {
    // The raw body is logged as a string, because this service receives form data and not JSON.
    Json extra = Json::object();
    extra["body"] = req.body;
    record(req, extra);
    if (applyFault(req, res)) return;
    std::string q = req.get_param_value("q");
    // The text may come in the query or, for longer texts, in a form body. The query wins when it
    // has a value.
    if (q.empty()) {
      auto form = formDecode(req.body);
      q = form["q"];
    }
    answerJson(res, 200, GoogleAnswer(q, req.get_param_value("sl"), req.get_param_value("tl")));
  };
  server.Post("/translate_a/single", google);
  server.Get("/translate_a/single", google);
  server.Get("/get", [this](const Request& req, Response& res) {
    record(req);
    if (applyFault(req, res)) return;
    answerJson(res, 200, MyMemoryAnswer(req.get_param_value("q"), req.get_param_value("langpair")));
  });

  // Test controls.
  server.Post("/dev/faults", [this](const Request& req, Response& res) {
    // A missing path is refused too: indexing the parsed object with an absent key yields null,
    // which is not a string.
    auto parsed = base::ParseJson(req.body);
    if (!parsed.ok() || !parsed->is_object() || !(*parsed)["path"].is_string()) {
      return answerMessage(res, 400, "se esperaba {\"path\": ..., \"status\": ..., \"body\": ..., \"count\": ...}");
    }
    const Json& j = *parsed;
    Fault f;
    f.status = j.value("status", 0);
    f.body = j.value("body", std::string());
    f.content_type = j.value("content_type", std::string());
    f.delay_ms = j.value("delay_ms", static_cast<int64_t>(0));
    // A count of zero or less becomes 1, so a queued fault hits at least one request.
    f.remaining = std::max(1, j.value("count", 1));
    {
      std::lock_guard lock(mu);
      // Appending lets a test script a sequence: a 500 followed by a 429 for one path gives the
      // first request the 500 and the second the 429.
      faults[j["path"].get<std::string>()].push_back(f);
    }
    answerJson(res, 200, Json::object({{"ok", true}}));
  });
  server.Delete("/dev/faults", [this](const Request&, Response& res) {
    std::lock_guard lock(mu);
    faults.clear();
    answerJson(res, 200, Json::object({{"ok", true}}));
  });
  server.Get("/dev/requests", [this](const Request&, Response& res) {
    Json list = Json::array();
    {
      std::lock_guard lock(mu);
      for (const auto& r : requests) list.push_back(r);
    }
    answerJson(res, 200, list);
  });
  server.Delete("/dev/requests", [this](const Request&, Response& res) {
    std::lock_guard lock(mu);
    requests.clear();
    answerJson(res, 200, Json::object({{"ok", true}}));
  });
  // Clears what one test could leave behind for the next. Tokens, stored uploads and the numbering
  // stay, so a logged-in client keeps working.
  server.Post("/dev/reset", [this](const Request&, Response& res) {
    std::lock_guard lock(mu);
    faults.clear();
    requests.clear();
    asked_goals.clear();
    answerJson(res, 200, Json::object({{"ok", true}}));
  });
  // The pattern admits only digits, so the file name is a plain number. It reads the .bin file
  // that publish wrote under that id.
  server.Get(R"(/dev/uploads/(\d+))", [this](const Request& req, Response& res) {
    auto data = base::ReadFile(base::JoinPath(uploads_dir, std::string(req.matches[1]) + ".bin"));
    if (!data.ok()) return answerMessage(res, 404, "publicación desconocida");
    res.set_content(*data, "application/octet-stream");
  });
  server.Get(R"(/dev/uploads/(\d+)/metadata)", [this](const Request& req, Response& res) {
    auto data = base::ReadFile(base::JoinPath(uploads_dir, std::string(req.matches[1]) + ".json"));
    if (!data.ok()) return answerMessage(res, 404, "publicación desconocida");
    res.set_content(*data, "application/json");
  });
}

namespace {

// A multipart part as the log shows it; text parts keep their value.
Json partJson(const httplib::MultipartFormData& p, size_t size, const std::string& text) {
  // The size comes from the caller, which adds up the chunks, because the part headers given to a
  // reader carry no content. The text of a part with a filename is left out of the log.
  Json j = Json::object();
  j["name"] = p.name;
  j["filename"] = p.filename;
  j["content_type"] = p.content_type;
  j["size"] = size;
  if (p.filename.empty()) j["text"] = text;
  return j;
}

}  // namespace

// Reads the whole form before any check, so the log entry can list the parts even when a fault or
// a missing token ends the request. Of the video only the length is kept.
void DevCloud::Impl::analyze(const Request& req, Response& res, const httplib::ContentReader& reader) {
  std::vector<httplib::MultipartFormData> parts;
  // Runs parallel to `parts`: both grow together when a part begins, and back() is the part whose
  // data is arriving.
  std::vector<size_t> sizes;
  std::map<std::string, std::string> texts;  // text parts and the click log
  bool ok = true;
  if (req.is_multipart_form_data()) {
    ok = reader(
        [&](const httplib::MultipartFormData& p) {
          parts.push_back(p);
          sizes.push_back(0);
          return true;
        },
        [&](const char* data, size_t len) {
          sizes.back() += len;
          const std::string& name = parts.back().name;
          // Data can come in several chunks, hence the append. The click log is kept even when
          // sent as a file with a name.
          if (parts.back().filename.empty() || name == "events_json") texts[name].append(data, len);
          return true;
        });
  }
  Json list = Json::array();
  // Indexing `texts` adds an empty entry for a part that has none, so the count() checks further
  // down report whether a part was sent, even one without data.
  for (size_t i = 0; i < parts.size(); ++i) list.push_back(partJson(parts[i], sizes[i], texts[parts[i].name]));
  record(req, Json::object({{"parts", list}}));
  if (applyFault(req, res)) return;
  if (!authorized(req, res)) return;
  if (!ok || !req.is_multipart_form_data()) return answerMessage(res, 400, "se esperaba un formulario multipart");
  bool has_proxy = std::any_of(parts.begin(), parts.end(), [](const auto& p) { return p.name == "proxy_video"; });
  if (!has_proxy) return answerMessage(res, 400, "falta el archivo proxy_video");

  // Starts from the click log when there is one and from defaults otherwise. The fields set below
  // come from the form and replace whatever the log supplied for them.
  AnalysisInput in = texts.count("events_json") ? ReadClickLog(texts["events_json"]) : AnalysisInput{};
  in.language = texts["language"];
  in.tone = texts["tone"];
  in.context_hint = base::TrimSpace(texts["context_hint"]);
  // An absent duration leaves the value from the click log. stod throws on text that is not a
  // number, an empty part included, and that becomes a 400.
  if (texts.count("duration_sec")) {
    try {
      in.duration_sec = std::stod(texts["duration_sec"]);
    } catch (...) {
      return answerMessage(res, 400, "duration_sec inválido");
    }
  }
  answerJson(res, 200, MakeScript(in).toJson());
}

// Streams the video straight to disk while reading, then checks the request, and stores the
// metadata last. The paths that refuse the request delete the video again.
void DevCloud::Impl::publish(const Request& req, Response& res, const httplib::ContentReader& reader) {
  int64_t id;
  {
    std::lock_guard lock(mu);
    // Taken before the body is read because the video file is named after it. A refused upload
    // uses up its number, so ids grow but can have gaps.
    id = next_asset++;
  }
  std::string video_path = base::JoinPath(uploads_dir, fmt::format("{}.bin", id));
  std::vector<httplib::MultipartFormData> parts;
  std::vector<size_t> sizes;
  std::string metadata;
  bool has_video = false;
  std::ofstream out;
  bool ok = true;
  if (req.is_multipart_form_data()) {
    ok = reader(
        [&](const httplib::MultipartFormData& p) {
          parts.push_back(p);
          sizes.push_back(0);
          // A new part ends the previous one. Without this the data of a part that follows the
          // video would be written into the video file.
          if (out.is_open()) out.close();
          // Only the first part named "video" is stored; a second one finds the file closed and is
          // merely counted.
          if (p.name == "video" && !has_video) {
            has_video = true;
            out.open(video_path, std::ios::binary | std::ios::trunc);
          }
          return true;
        },
        [&](const char* data, size_t len) {
          sizes.back() += len;
          if (parts.back().name == "metadata") metadata.append(data, len);
          if (out.is_open()) out.write(data, static_cast<std::streamsize>(len));
          return true;
        });
  }
  // Closed before the checks, so that the file is complete on disk when it is kept and no longer
  // open when it is removed.
  if (out.is_open()) out.close();
  Json list = Json::array();
  for (size_t i = 0; i < parts.size(); ++i) {
    // Only the metadata text was collected, so other text parts appear in the log with their size
    // and an empty text.
    list.push_back(partJson(parts[i], sizes[i], parts[i].name == "metadata" ? metadata : ""));
  }
  record(req, Json::object({{"parts", list}}));
  // An upload that is refused is not kept; the answer is the refusal either way.
  if (applyFault(req, res)) {
    (void)base::RemoveFile(video_path);
    return;
  }
  // For refusals that still need an answer. The fault and token branches remove the file
  // themselves, as their answer is already written.
  auto fail = [&](int status, const std::string& message) {
    (void)base::RemoveFile(video_path);
    answerMessage(res, status, message);
  };
  if (!authorized(req, res)) {
    (void)base::RemoveFile(video_path);
    return;
  }
  if (!ok || !req.is_multipart_form_data()) return fail(400, "se esperaba un formulario multipart");
  if (!has_video) return fail(400, "falta el archivo video");
  auto meta = base::DecodeRecord<api::PublishRequest>(metadata);
  if (!meta.ok()) return fail(400, "metadata inválida: " + meta.error().text());
  // The stored upload is what the tests read back: one that cannot be kept is a failed publication.
  if (auto err = base::WriteFileAtomic(base::JoinPath(uploads_dir, fmt::format("{}.json", id)), metadata)) {
    return fail(500, "no se pudo guardar la publicación: " + err.text());
  }

  api::PublishResponse r;
  r.asset_id = id;
  // A social post exists only when accounts were chosen; its number follows from the asset, so
  // asset 1001 gives 6001.
  if (!meta->channel_account_ids.empty()) r.social_post_id = 5000 + id;
  // What became of the video: a draft and a library upload are not published.
  r.status = meta->mode == "schedule" ? "scheduled"
             : meta->mode == "draft"  ? "draft"
             : meta->mode == "library" ? "stored"
                                       : "published";
  // Points at the route that returns the stored video; the same address with /metadata returns the
  // JSON exactly as it was received.
  r.public_url = fmt::format("{}/dev/uploads/{}", address(), id);
  answerJson(res, 200, r.toJson());
}

// Synthesizes the segments one after another and answers with one clip per segment, in request
// order and under the same ids. If one fails, the whole request fails with 500 and no partial list
// is sent.
void DevCloud::Impl::tts(const Request& req, Response& res) {
  recordJson(req);
  if (applyFault(req, res)) return;
  if (!authorized(req, res)) return;
  api::TTSRequest body;
  if (!decodeBody(req, res, body)) return;
  api::TTSResponse r;
  for (const auto& seg : body.segments) {
    auto clip = Synthesize(work_dir, body.voice_id, seg.narration);
    if (!clip.ok()) return answerMessage(res, 500, "no se pudo sintetizar la voz: " + clip.error().text());
    api::TTSClip c;
    c.id = seg.id;
    c.duration_sec = base::RoundHundredths(clip->duration_sec);
    c.format = "wav";
    c.audio_base64 = toBase64(clip->wav);
    r.clips.push_back(std::move(c));
    // One token per segment plus one for each full ten characters: 25 characters cost 1 + 2 = 3,
    // and an empty narration costs 1.
    r.tokens_used += 1 + static_cast<int64_t>(base::RuneCount(seg.narration)) / 10;
  }
  answerJson(res, 200, r.toJson());
}

DevCloud::DevCloud(std::string work_dir) : impl_(std::make_unique<Impl>()) {
  impl_->work_dir = std::move(work_dir);
  impl_->uploads_dir = base::JoinPath(impl_->work_dir, "uploads");
}

DevCloud::~DevCloud() { Stop(); }

// Prepares everything short of serving and returns the real port. It fails if libsodium cannot
// start, the uploads directory cannot be made or the port is taken.
base::Result<int> DevCloud::Bind(int port) {
  // libsodium returns 1 when it was already initialised, so only a negative value is an error. It
  // has to run before the first login draws random bytes.
  if (sodium_init() < 0) return base::Error("no se pudo iniciar libsodium");
  RETURN_IF_ERROR(base::MkdirAll(impl_->uploads_dir));
  // A stalled fault occupies a worker for its whole delay, so the pool's size limits how many can
  // wait while others are served. httplib takes ownership of the pool.
  impl_->server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  impl_->server.set_read_timeout(60);
  impl_->server.set_write_timeout(60);
  impl_->routes();
  // Port 0 lets the system pick a free one and returns it. bind_to_port only reports success, so
  // its result is turned into the port or -1 to give both branches the same meaning.
  int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                        : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) return base::Errorf("no se pudo escuchar en 127.0.0.1:%d", port);
  // Stored before Run starts handling requests, since address() reads it without a lock.
  impl_->port = bound;
  return bound;
}

void DevCloud::Run() { impl_->server.listen_after_bind(); }

// Can be called more than once; the destructor calls it again. The flag is not cleared, so later
// stalls return at once.
void DevCloud::Stop() {
  {
    // Setting the flag under the mutex ensures that a stalling handler either sees it in its check
    // or is already waiting when the notification comes.
    std::lock_guard lock(impl_->mu);
    impl_->stopping = true;
  }
  // Wakes the stalled handlers before the server is stopped; otherwise shutdown would have to sit
  // out their remaining delay.
  impl_->stopping_cv.notify_all();
  impl_->server.stop();
}

}  // namespace korvel::clouddev
