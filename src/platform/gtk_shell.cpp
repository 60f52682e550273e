#include "platform/gtk_shell.h"

#include <fmt/format.h>
#include <glib-unix.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <signal.h>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <future>
#include <mutex>

#include "base/log.h"
#include "base/text.h"
#include "embedded/icons.h"
#include "platform/desktop_application.h"
#include "platform/lean_webkit.h"
#include "platform/open_external.h"
#include "platform/shell_session.h"
#include "platform/status_controls.h"
#include "platform/texts.h"
#include "platform/window_fit.h"
#include "platform/x11_connection_loss.h"

namespace korvel::platform {

struct GtkShell::Impl {
  ShellSession session;
  DesktopApplication* app = nullptr;
  bool allow_automation = false;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<StatusControls> status;  // a recording's controls in the status area, while shown
  std::mutex mu;
  bool loop_running = false;
  // The size last asked for and not yet reported by the window system, so a
  // centre right after a resize uses the new size.
  int pending_w = 0, pending_h = 0;
  int pending_x = -1;  // the position last asked for, likewise (-1: none)
  // Floating-bar mode (the window kept above the others): undecorated, off the
  // taskbar and pager, docked at the top edge.
  bool floating = false;
  // The height of a top strip given back last (counted as free while the
  // window manager catches up); the bar reserves none now.
  int released_strip = 0;
  guint redock_source = 0;
  // Leaving the bar: the size last asked for and whether a centre was asked
  // since, held against a window manager that re-decorates the window a
  // moment later and answers with an older size.
  int asked_w = 0, asked_h = 0;
  bool asked_centre = false;
  guint settle_source = 0;
  int settle_ticks = 0;
  // Sliding the bar along its strip: the pointer's distance from the
  // window's left edge while the button is held (-1: not sliding).
  int slide_offset = -1;

  // Runs `fn` on the GTK main thread and waits for it. Once the loop has
  // ended, nothing runs: the window is gone.
  void onMain(std::function<void()> fn) {
    if (g_main_context_is_owner(g_main_context_default())) {
      fn();
      return;
    }
    struct Job {
      std::function<void()> fn;
      std::promise<void> done;
    };
    auto* job = new Job{std::move(fn), {}};
    std::future<void> finished = job->done.get_future();
    {
      std::lock_guard<std::mutex> lock(mu);
      if (!loop_running) {
        delete job;
        return;
      }
      g_main_context_invoke_full(
          nullptr, G_PRIORITY_DEFAULT,
          [](gpointer data) -> gboolean {
            static_cast<Job*>(data)->fn();
            return G_SOURCE_REMOVE;
          },
          job,
          [](gpointer data) {
            auto* j = static_cast<Job*>(data);
            j->done.set_value();
            delete j;
          });
    }
    finished.wait();
  }

  void setFloatingBar(GtkWindow* w, bool on);
  void redockLater();
  void centre(GtkWindow* w);
  void keepFrameInside(GtkWindow* w);
  void settleAfterBar();
  void startSliding(GtkWindow* w);

  // Same, for operations on a window that may already be closed.
  void onWindow(std::function<void(GtkWindow*)> fn) {
    onMain([this, fn = std::move(fn)] {
      if (window) fn(window);
    });
  }
};

namespace {

void applyBackground(GtkWidget* window, const Rgba& bg) {
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = fmt::format("window {{ background-color: rgba({},{},{},{}); }}", bg.r, bg.g, bg.b, bg.a);
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// ---- Desktop integration: language, theme, icon, sizes that fit ----

// The studio speaks Spanish; GTK's own texts (file chooser, tooltips) follow
// when a Spanish locale is installed. Numbers keep '.' (FFmpeg, filters, JSON).
void preferSpanishTexts() {
  static bool done = false;  // once: GTK only accepts it before its first init
  if (done) return;
  done = true;
  gtk_disable_setlocale();
  std::setlocale(LC_ALL, "");
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (!messages || !base::StartsWith(messages, "es")) {
    for (const char* name : {"es_ES.UTF-8", "es_ES.utf8", "es_MX.UTF-8", "es_AR.UTF-8"}) {
      if (std::setlocale(LC_MESSAGES, name)) break;
    }
  }
  // A LANGUAGE list of other languages would win over LC_MESSAGES. Unset, it is
  // left unset: children (FFmpeg, the Autopilot's browser) inherit it.
  const char* language = g_getenv("LANGUAGE");
  if (language && *language && !base::StartsWith(language, "es")) g_setenv("LANGUAGE", "es", TRUE);
  std::setlocale(LC_NUMERIC, "C");
}

void preferDarkTheme() {
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  }
}

// The installed theme icon when there is one, the built-in pictures otherwise
// (a studio run from its build folder).
void setWindowIcon(GtkWindow* window) {
  gtk_window_set_default_icon_name("korvel-studio");
  gtk_window_set_icon_name(window, "korvel-studio");
  GList* icons = nullptr;
  for (const auto& [name, bytes] : embedded::icons()) {
    GInputStream* in = g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_stream(in, nullptr, nullptr)) icons = g_list_append(icons, pixbuf);
    g_object_unref(in);
  }
  if (icons) gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

// The work area of the window's monitor; `releasedStrip` is the height of
// the top strip the floating bar has just given back (see WithReleasedTopStrip).
ScreenArea usableArea(GtkWindow* window, int releasedStrip) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor =
      gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area{}, whole{};
  gdk_monitor_get_workarea(monitor, &area);  // application pixels: the scale is already applied
  gdk_monitor_get_geometry(monitor, &whole);
  return WithReleasedTopStrip({area.x, area.y, area.width, area.height}, {whole.x, whole.y, whole.width, whole.height},
                              releasedStrip);
}

WindowSize fitted(GtkWindow* window, int width, int height, int releasedStrip = 0) {
  ScreenArea area = usableArea(window, releasedStrip);
  return FitToWorkArea({width, height}, {area.width, area.height});
}

void setMinSize(GtkWindow* window, int width, int height, int releasedStrip = 0) {
  WindowSize min = fitted(window, width, height, releasedStrip);
  GdkGeometry geom{};
  geom.min_width = min.width;
  geom.min_height = min.height;
  gtk_window_set_geometry_hints(window, nullptr, &geom, GDK_HINT_MIN_SIZE);
}

// ---- end of desktop integration ----

bool sameOrigin(const std::string& uri, const std::string& origin) {
  return uri == origin || base::StartsWith(uri, origin + "/") || base::StartsWith(uri, origin + "?");
}

// Links to other sites open in the user's browser; the studio's view only
// ever shows its own page.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* impl = static_cast<GtkShell::Impl*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string target = uri ? uri : "";
  std::string origin = impl->session.origin();
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && sameOrigin(target, origin)) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (base::StartsWith(target, "https://") || base::StartsWith(target, "http://")) {
    // Nobody waits for the answer of a followed link: a failure goes to the diagnostics.
    if (auto err = OpenExternal(target)) base::LogLine(err.text());
  }
  return TRUE;
}

// A WebDriver session drives the studio's own view: WebKitWebDriver starts
// the studio with WEBKIT_INSPECTOR_SERVER set and asks for a browsing context,
// which is the window's view (created controlled by automation).
void allowAutomation(GtkShell::Impl* impl) {
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "korvel-studio");
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                                        return static_cast<GtkShell::Impl*>(d)->view;
                                      }),
                                      data);
                   }),
                   impl);
}

}  // namespace

namespace {

// Whether the left button is down now, as the X server reports it.
bool leftButtonHeld(GtkWidget* widget) {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkModifierType mask{};
  if (pointer && gdk_window) gdk_window_get_device_position(gdk_window, pointer, nullptr, nullptr, &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

}  // namespace

// X11 cannot keep a window out of another client's screen grab: the bar is
// recorded with the screen (the page says so where it is offered). It docks
// at the top edge and reserves no strip, so the recorded programs keep the
// whole screen.
void GtkShell::Impl::setFloatingBar(GtkWindow* w, bool on) {
  floating = on;
  gtk_window_set_keep_above(w, on);
  gtk_window_set_decorated(w, !on);
  gtk_window_set_skip_taskbar_hint(w, on);
  gtk_window_set_skip_pager_hint(w, on);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
  if (!on) {
    if (redock_source) g_source_remove(redock_source);
    redock_source = 0;
    released_strip = 0;
    asked_centre = false;
    settleAfterBar();
    return;
  }
  int x = 0, y = 0;
  if (gdk_window) gdk_window_get_origin(gdk_window, &x, &y);
  if (pending_x >= 0) x = pending_x;
  gtk_window_move(w, x, 0);
}

void GtkShell::Impl::centre(GtkWindow* w) {
  ScreenArea area = usableArea(w, released_strip);
  if (area.width <= 0 || area.height <= 0) return;
  int width = pending_w, height = pending_h;
  if (width <= 0 || height <= 0) gtk_window_get_size(w, &width, &height);
  gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

// The centre above counts the window without its title bar and borders. The
// window manager moves a new window's frame into the work area itself, but a
// centre it takes in while re-decorating the window after the bar can leave
// the frame hanging a few pixels past the bottom: moved back here.
void GtkShell::Impl::keepFrameInside(GtkWindow* w) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
  if (!gdk_window || !gtk_window_get_decorated(w)) return;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  int width = 0, height = 0;
  gtk_window_get_size(w, &width, &height);
  if (frame.width <= width && frame.height <= height) return;  // not decorated yet
  ScreenArea area = usableArea(w, released_strip);
  if (area.width <= 0 || area.height <= 0) return;
  const ScreenArea at{frame.x, frame.y, frame.width, frame.height};
  const ScreenArea inside = KeptInside(at, area);
  if (!(inside == at)) gtk_window_move(w, inside.x, inside.y);
}

// For a few seconds after the bar, a window whose size is not the one asked
// for is given it again (and centred again when that was asked), and a
// centred one whose frame the window manager left hanging out of the work
// area is moved back inside it.
void GtkShell::Impl::settleAfterBar() {
  if (settle_source) g_source_remove(settle_source);
  settle_ticks = 0;
  settle_source = g_timeout_add(
      250,
      +[](gpointer data) -> gboolean {
        auto* impl = static_cast<Impl*>(data);
        if (!impl->window || impl->floating || ++impl->settle_ticks > 12) {
          impl->settle_source = 0;
          return G_SOURCE_REMOVE;
        }
        int width = 0, height = 0;
        gtk_window_get_size(impl->window, &width, &height);
        if (impl->asked_w > 0 && (width != impl->asked_w || height != impl->asked_h)) {
          impl->pending_w = impl->asked_w;
          impl->pending_h = impl->asked_h;
          gtk_window_resize(impl->window, impl->asked_w, impl->asked_h);
          if (impl->asked_centre) impl->centre(impl->window);
        } else if (impl->asked_centre) {
          impl->keepFrameInside(impl->window);
        }
        return G_SOURCE_CONTINUE;
      },
      this);
}

// A bar moved off the top edge some other way (a window manager's own move)
// goes back to it once the button is let go, so it does not stay over the
// recorded area; sideways it stays where it is put.
void GtkShell::Impl::redockLater() {
  if (redock_source) g_source_remove(redock_source);
  redock_source = g_timeout_add(
      250,
      +[](gpointer data) -> gboolean {
        auto* impl = static_cast<Impl*>(data);
        if (!impl->window || !impl->floating) {
          impl->redock_source = 0;
          return G_SOURCE_REMOVE;
        }
        if (leftButtonHeld(GTK_WIDGET(impl->window))) return G_SOURCE_CONTINUE;  // still dragging
        int x = 0, y = 0;
        gtk_window_get_position(impl->window, &x, &y);
        if (y != 0) gtk_window_move(impl->window, x, 0);
        impl->redock_source = 0;
        return G_SOURCE_REMOVE;
      },
      this);
}

// The bar's drag moves it along the top strip only: dragged anywhere else it
// would stand over the recorded area for as long as the drag lasts.
void GtkShell::Impl::startSliding(GtkWindow* w) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!gdk_window || !pointer) return;
  int px = 0, py = 0, wx = 0, wy = 0;
  gdk_device_get_position(pointer, nullptr, &px, &py);
  gdk_window_get_origin(gdk_window, &wx, &wy);  // asked of the X server, never a position still on its way
  if (gdk_seat_grab(seat, gdk_window, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, nullptr, nullptr, nullptr) !=
      GDK_GRAB_SUCCESS) {
    return;
  }
  if (!leftButtonHeld(GTK_WIDGET(w))) {  // let go before the move began: nothing to follow
    gdk_seat_ungrab(seat);
    return;
  }
  slide_offset = px - wx;
}

namespace {

gboolean onSlideMotion(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  if (impl->slide_offset < 0 || !impl->window) return FALSE;
  int width = 0, height = 0;
  gtk_window_get_size(impl->window, &width, &height);
  GdkRectangle area{};
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(impl->window)));
  if (!monitor) monitor = gdk_display_get_monitor(gtk_widget_get_display(GTK_WIDGET(impl->window)), 0);
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  int x = static_cast<int>(event->motion.x_root) - impl->slide_offset;
  if (area.width > width) x = std::clamp(x, area.x, area.x + area.width - width);
  gtk_window_move(impl->window, x, 0);
  return TRUE;
}

gboolean onSlideRelease(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* impl = static_cast<GtkShell::Impl*>(data);
  if (impl->slide_offset < 0) return FALSE;
  impl->slide_offset = -1;
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  return TRUE;
}

}  // namespace

GtkShell::GtkShell(bool allow_automation) : impl_(std::make_unique<Impl>()) {
  impl_->allow_automation = allow_automation;
}
GtkShell::~GtkShell() = default;

void GtkShell::SetDesktopApplication(DesktopApplication* app) { impl_->app = app; }

bool GtkShell::OpenDisplay() {
  KeepWebKitLean();
  preferSpanishTexts();
  // The window's class, as the desktop file's StartupWMClass names it.
  if (!g_get_prgname()) g_set_prgname("korvel-studio");
  bool opened = gtk_init_check(nullptr, nullptr);
  if (opened) preferDarkTheme();
  return opened;
}

base::Error GtkShell::Run(const AppOptions& options) {
  if (!OpenDisplay()) return base::Error(kErrOpenDisplay);
  // GTK's own handler ends the process from whichever thread meets the loss
  // of the X server; the studio first finishes the recording.
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) {
    GuardX11Connections();
    EndProcessOnConnectionLoss(gdk_x11_display_get_xdisplay(display), [finish = options.on_display_lost] {
      return finish ? finish() : std::string(kDisplayLost);
    });
  }
  RETURN_IF_ERROR(impl_->session.Begin(options, *this, ShellSession::Opener::kWindow));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  impl_->window = GTK_WINDOW(window);
  // The application ID on the window lets the desktop match it with its
  // desktop file and its notifications.
  if (impl_->app) gtk_window_set_application(impl_->window, GTK_APPLICATION(impl_->app->handle()));
  gtk_window_set_title(impl_->window, options.title.c_str());
  WindowSize start = fitted(impl_->window, options.width, options.height);
  gtk_window_set_default_size(impl_->window, start.width, start.height);
  setMinSize(impl_->window, options.min_width, options.min_height);
  setWindowIcon(impl_->window);
  gtk_window_set_position(impl_->window, GTK_WIN_POS_CENTER);
  applyBackground(window, options.background);

  if (impl_->allow_automation) allowAutomation(impl_.get());
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "is-controlled-by-automation",
                                            impl_->allow_automation ? TRUE : FALSE, nullptr));
  impl_->view = WEBKIT_WEB_VIEW(view);
  // The page is a plain document: composited (GL) rendering, in software on
  // most desktops here, cost about 100 MB in the web process and showed
  // nothing more (measured in docs/platform-notes.md).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(impl_->view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GdkRGBA bg{options.background.r / 255.0, options.background.g / 255.0, options.background.b / 255.0,
             options.background.a};
  webkit_web_view_set_background_color(impl_->view, &bg);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), impl_.get());
  gtk_container_add(GTK_CONTAINER(window), view);

  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* impl = static_cast<Impl*>(data);
                     if (impl->redock_source) g_source_remove(impl->redock_source);
                     impl->redock_source = 0;
                     if (impl->settle_source) g_source_remove(impl->settle_source);
                     impl->settle_source = 0;
                     impl->window = nullptr;
                     impl->view = nullptr;
                     gtk_main_quit();
                   }),
                   impl_.get());
  g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer data) -> gboolean {
                     auto* impl = static_cast<Impl*>(data);
                     // Only the configure that carries the requested size settles it:
                     // an earlier one (say, from a new minimum size) would make
                     // centring use a size the window is about to leave.
                     const GdkEventConfigure& c = event->configure;
                     if (c.width == impl->pending_w && c.height == impl->pending_h) {
                       impl->pending_w = impl->pending_h = 0;
                     }
                     impl->pending_x = -1;
                     if (impl->floating && impl->window && c.y != 0) impl->redockLater();
                     return FALSE;
                   }),
                   impl_.get());
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(onSlideMotion), impl_.get());
  g_signal_connect(window, "button-release-event", G_CALLBACK(onSlideRelease), impl_.get());
  auto closeOnSignal = +[](gpointer data) -> gboolean {
    auto* impl = static_cast<Impl*>(data);
    if (impl->window) gtk_window_close(impl->window);
    return G_SOURCE_CONTINUE;
  };
  guint sigint = g_unix_signal_add(SIGINT, closeOnSignal, impl_.get());
  guint sigterm = g_unix_signal_add(SIGTERM, closeOnSignal, impl_.get());

  webkit_web_view_load_uri(impl_->view, impl_->session.launchAddress().c_str());
  gtk_widget_show_all(window);

  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->loop_running = true;
  }
  gtk_main();
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->loop_running = false;
  }
  // Operations posted just before the close still run (and find no window),
  // so no caller waits forever.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  g_source_remove(sigint);
  g_source_remove(sigterm);
  impl_->status.reset();
  impl_->session.End(options);
  return {};
}

void GtkShell::EmitEvent(const base::Context&, const std::string& name, const base::Json& payload) {
  impl_->session.Emit(name, payload);
}

base::Result<std::string> GtkShell::OpenFileDialog(const base::Context&, const std::string& title,
                                                   const FileFilter& filter) {
  std::string chosen;
  impl_->onWindow([&](GtkWindow* window) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), window, GTK_FILE_CHOOSER_ACTION_OPEN, "_Abrir", "_Cancelar");
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, filter.display_name.c_str());
    size_t pos = 0;
    while (pos <= filter.pattern.size()) {
      size_t end = filter.pattern.find(';', pos);
      if (end == std::string::npos) end = filter.pattern.size();
      std::string glob = base::TrimSpace(std::string_view(filter.pattern).substr(pos, end - pos));
      if (!glob.empty()) gtk_file_filter_add_pattern(f, CaseInsensitiveGlob(glob).c_str());
      pos = end + 1;
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), f);
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
      if (name) chosen = name;
      g_free(name);
    }
    g_object_unref(dialog);
  });
  return chosen;
}

void GtkShell::WindowMinimise(const base::Context&) {
  impl_->onWindow([](GtkWindow* w) { gtk_window_iconify(w); });
}
void GtkShell::WindowUnminimise(const base::Context&) {
  impl_->onWindow([](GtkWindow* w) { gtk_window_deiconify(w); });
}
void GtkShell::WindowShow(const base::Context&) {
  impl_->onWindow([](GtkWindow* w) {
    gtk_widget_show(GTK_WIDGET(w));
    // With the server's time: a window manager that guards the focus lets a
    // window come forward for a request that is this recent.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    if (gdk_window && GDK_IS_X11_WINDOW(gdk_window)) {
      gtk_window_present_with_time(w, gdk_x11_get_server_time(gdk_window));
    } else {
      gtk_window_present(w);
    }
  });
}
void GtkShell::WindowHide(const base::Context&) {
  impl_->onWindow([](GtkWindow* w) {
    gtk_widget_hide(GTK_WIDGET(w));
    gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(w)));  // off the screen before a capture starts
  });
}
bool GtkShell::HasStatusArea(const base::Context&) {
  bool has = false;
  impl_->onWindow([&has](GtkWindow* w) { has = DesktopHasStatusArea(gtk_widget_get_display(GTK_WIDGET(w))); });
  return has;
}
void GtkShell::ShowRecordingControls(const base::Context&, std::function<void()> onPause,
                                     std::function<void()> onStop) {
  impl_->onMain([this, &onPause, &onStop] {
    impl_->status = std::make_unique<StatusControls>(std::move(onPause), std::move(onStop));
  });
}
void GtkShell::UpdateRecordingControls(const base::Context&, const std::string& elapsed, bool paused) {
  impl_->onMain([this, &elapsed, paused] {
    if (impl_->status) impl_->status->update(elapsed, paused);
  });
}
void GtkShell::HideRecordingControls(const base::Context&) {
  impl_->onMain([this] { impl_->status.reset(); });
}
void GtkShell::WindowSetSize(const base::Context&, int width, int height) {
  impl_->onWindow([this, width, height](GtkWindow* w) {
    WindowSize size = fitted(w, width, height, impl_->released_strip);
    impl_->pending_w = impl_->asked_w = size.width;
    impl_->pending_h = impl_->asked_h = size.height;
    gtk_window_resize(w, size.width, size.height);
  });
}
void GtkShell::WindowSetMinSize(const base::Context&, int width, int height) {
  impl_->onWindow([this, width, height](GtkWindow* w) { setMinSize(w, width, height, impl_->released_strip); });
}
void GtkShell::WindowSetPosition(const base::Context&, int x, int y) {
  impl_->onWindow([this, x, y](GtkWindow* w) {
    impl_->pending_x = x;
    impl_->asked_centre = false;
    gtk_window_move(w, x, impl_->floating ? 0 : y);
  });
}
// The studio keeps its window above the others only for the floating
// recording bar, which this turns on and off.
void GtkShell::WindowSetAlwaysOnTop(const base::Context&, bool on) {
  impl_->onWindow([this, on](GtkWindow* w) { impl_->setFloatingBar(w, on); });
}
void GtkShell::WindowCenter(const base::Context&) {
  impl_->onWindow([this](GtkWindow* w) {
    impl_->asked_centre = true;
    impl_->centre(w);
  });
}
void GtkShell::WindowStartMove(const base::Context&) {
  impl_->onWindow([this](GtkWindow* w) {
    if (impl_->floating) {
      impl_->startSliding(w);
      return;
    }
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Without a window manager GTK moves the window itself until the button
    // is let go; started with no button held, that move would follow the
    // pointer's next press and drag instead.
    if (!leftButtonHeld(GTK_WIDGET(w))) return;
    impl_->asked_centre = false;  // the user places the window now
    gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
  });
}
void GtkShell::BrowserOpenURL(const base::Context&, const std::string& url) {
  if (auto err = OpenExternal(url)) base::LogLine(err.text());  // the page gets no answer: diagnostics only
}

bool GtkShell::WindowFocused(const base::Context&) {
  bool focused = false;
  impl_->onWindow([&focused](GtkWindow* w) { focused = gtk_window_is_active(w); });
  return focused;
}

void GtkShell::Notify(const base::Context&, const std::string& tag, const std::string& title,
                      const std::string& body) {
  if (impl_->app) impl_->app->Notify(tag, title, body);
}

void GtkShell::AddRecentFile(const base::Context&, const std::string& path) {
  impl_->onMain([&path] {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return;
    gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
  });
}

std::string CaseInsensitiveGlob(const std::string& pattern) {
  std::string out;
  for (unsigned char c : pattern) {
    if (std::isalpha(c)) {
      out += '[';
      out += static_cast<char>(std::tolower(c));
      out += static_cast<char>(std::toupper(c));
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace korvel::platform
