#include "platform/desktop_application.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <mutex>

#include <fmt/format.h>

#include "platform/texts.h"

namespace korvel::platform {

std::string ApplicationId(const std::string& settingsDir, const std::string& defaultSettingsDir) {
  if (settingsDir == defaultSettingsDir) return kApplicationId;
  // FNV-1a: the same folder gives the same name in every build.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : settingsDir) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{}.s{:016x}", kApplicationId, h);
}

struct DesktopApplication::Impl {
  GApplication* app = nullptr;
  std::mutex mu;
  std::function<void()> on_activate;

  static void activated(GApplication*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    std::function<void()> fn;
    {
      std::lock_guard lock(impl->mu);
      fn = impl->on_activate;
    }
    if (fn) fn();
  }
};

base::Result<std::unique_ptr<DesktopApplication>> DesktopApplication::Claim(const std::string& id, bool window,
                                                                            Outcome* outcome) {
  if (!g_application_id_is_valid(id.c_str())) return base::Error(kErrApplicationId + id);
  // The name notifications carry beside the desktop entry (the window's class too).
  if (!g_get_prgname()) g_set_prgname(kIconName);
  std::unique_ptr<DesktopApplication> da(new DesktopApplication());
  da->impl_ = std::make_unique<Impl>();
  Impl& impl = *da->impl_;
  impl.app = window ? G_APPLICATION(gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS))
                    : g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(impl.app, "activate", G_CALLBACK(Impl::activated), &impl);
  GError* error = nullptr;
  if (!g_application_register(impl.app, nullptr, &error)) {
    base::Error err(kErrRegisterApplication + std::string(error ? error->message : ""));
    g_clear_error(&error);
    return err;
  }
  if (g_application_get_is_remote(impl.app)) {
    // The first studio brings its window forward; this start only has to
    // get the request onto the bus before it ends.
    g_application_activate(impl.app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(impl.app)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    *outcome = Outcome::RaisedRunning;
    return std::unique_ptr<DesktopApplication>();
  }
  *outcome = Outcome::First;
  return da;
}

bool DesktopApplication::OnBus() const { return g_application_get_dbus_connection(impl_->app) != nullptr; }

void DesktopApplication::OnActivate(std::function<void()> fn) {
  std::lock_guard lock(impl_->mu);
  impl_->on_activate = std::move(fn);
}

void DesktopApplication::Notify(const std::string& tag, const std::string& title, const std::string& body) {
  if (!OnBus()) return;
  struct Note {
    GApplication* app;
    std::string tag, title, body;
  };
  // The note crosses to the main thread through GLib's main loop, whose own
  // locks ThreadSanitizer cannot see; this lock of ours says the note was
  // written before the main thread reads it.
  static std::mutex handoff;
  Note* note = nullptr;
  {
    std::lock_guard lock(handoff);
    note = new Note{G_APPLICATION(g_object_ref(impl_->app)), tag, title, body};
  }
  // GApplication belongs to the main context's thread.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::lock_guard lock(handoff);
        auto* n = static_cast<Note*>(data);
        GNotification* notification = g_notification_new(n->title.c_str());
        g_notification_set_body(notification, n->body.c_str());
        GIcon* icon = g_themed_icon_new(kIconName);
        g_notification_set_icon(notification, icon);
        g_object_unref(icon);
        g_application_send_notification(n->app, n->tag.c_str(), notification);
        g_object_unref(notification);
        return G_SOURCE_REMOVE;
      },
      note,
      [](gpointer data) {
        std::lock_guard lock(handoff);
        auto* n = static_cast<Note*>(data);
        g_object_unref(n->app);
        delete n;
      });
}

GApplication* DesktopApplication::handle() const { return impl_->app; }

DesktopApplication::~DesktopApplication() {
  if (!impl_ || !impl_->app) return;
  g_signal_handlers_disconnect_by_data(impl_->app, impl_.get());
  g_object_unref(impl_->app);
}

}  // namespace korvel::platform
