#include "platform/gtk_shell.h"

#include <fmt/format.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cctype>
#include <clocale>
#include <future>
#include <mutex>
#include <signal.h>

#include "base/text.h"
#include "platform/open_external.h"
#include "platform/shell_session.h"

namespace korvel::platform {

struct GtkShell::Impl {
  ShellSession session;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::mutex mu;
  bool loop_running = false;
  // The size last asked for and not yet reported by the window system, so a
  // centre right after a resize uses the new size.
  int pending_w = 0, pending_h = 0;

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
  std::string launch = impl->session.launchAddress();
  std::string origin = launch.substr(0, launch.find("/?"));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && sameOrigin(target, origin)) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (base::StartsWith(target, "https://") || base::StartsWith(target, "http://")) OpenExternal(target);
  return TRUE;
}

}  // namespace

GtkShell::GtkShell() : impl_(std::make_unique<Impl>()) {}
GtkShell::~GtkShell() = default;

bool GtkShell::OpenDisplay() {
  bool opened = gtk_init_check(nullptr, nullptr);
  // GTK takes the user's locale; numbers the studio reads and writes (FFmpeg
  // output, filter graphs, JSON) must keep '.' as the decimal point.
  std::setlocale(LC_NUMERIC, "C");
  return opened;
}

base::Error GtkShell::Run(const AppOptions& options) {
  if (!OpenDisplay()) return base::Error("no se pudo abrir la pantalla para la ventana");
  RETURN_IF_ERROR(impl_->session.Begin(options, *this));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  impl_->window = GTK_WINDOW(window);
  gtk_window_set_title(impl_->window, options.title.c_str());
  gtk_window_set_default_size(impl_->window, options.width, options.height);
  GdkGeometry geom{};
  geom.min_width = options.min_width;
  geom.min_height = options.min_height;
  gtk_window_set_geometry_hints(impl_->window, nullptr, &geom, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(impl_->window, GTK_WIN_POS_CENTER);
  applyBackground(window, options.background);

  GtkWidget* view = webkit_web_view_new();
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
                     return FALSE;
                   }),
                   impl_.get());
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
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), window, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                               "_Abrir", "_Cancelar");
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
    gtk_window_present(w);
  });
}
void GtkShell::WindowSetSize(const base::Context&, int width, int height) {
  impl_->onWindow([this, width, height](GtkWindow* w) {
    impl_->pending_w = width;
    impl_->pending_h = height;
    gtk_window_resize(w, width, height);
  });
}
void GtkShell::WindowSetMinSize(const base::Context&, int width, int height) {
  impl_->onWindow([width, height](GtkWindow* w) {
    GdkGeometry geom{};
    geom.min_width = width;
    geom.min_height = height;
    gtk_window_set_geometry_hints(w, nullptr, &geom, GDK_HINT_MIN_SIZE);
  });
}
void GtkShell::WindowSetPosition(const base::Context&, int x, int y) {
  impl_->onWindow([x, y](GtkWindow* w) { gtk_window_move(w, x, y); });
}
void GtkShell::WindowSetAlwaysOnTop(const base::Context&, bool on) {
  impl_->onWindow([on](GtkWindow* w) { gtk_window_set_keep_above(w, on); });
}
void GtkShell::WindowCenter(const base::Context&) {
  impl_->onWindow([this](GtkWindow* w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w));
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                     : gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    int width = impl_->pending_w, height = impl_->pending_h;
    if (width <= 0 || height <= 0) gtk_window_get_size(w, &width, &height);
    gtk_window_move(w, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  });
}
void GtkShell::WindowStartMove(const base::Context&) {
  impl_->onWindow([](GtkWindow* w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (!pointer) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
  });
}
void GtkShell::BrowserOpenURL(const base::Context&, const std::string& url) { OpenExternal(url); }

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
