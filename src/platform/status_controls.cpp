/*
 * Detects whether the desktop can show a status icon, and runs one whose menu calls the two given
 * callbacks. The constructor builds the menu and fills it through update before making the icon
 * active; later updates keep icon, label and menu text in step. Menu clicks reach onActivate with
 * a pointer to the stored callback.
 */
#include "platform/status_controls.h"

#include <X11/Xlib.h>
#include <fmt/format.h>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <thread>

#include "platform/texts.h"

namespace korvel::platform {
namespace {

// A missing bus, an error or no answer within 2000 ms counts as no watcher, because owned starts
// as FALSE.
bool watcherOnSessionBus() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr);
  gboolean owned = FALSE;
  if (answer) {
    g_variant_get(answer, "(b)", &owned);
    g_variant_unref(answer);
  }
  g_object_unref(bus);
  return owned;
}

// The selection's name carries the screen number: screen 0 gives _NET_SYSTEM_TRAY_S0.
bool xembedTray(GdkDisplay* display) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  const std::string name = fmt::format("_NET_SYSTEM_TRAY_S{}", DefaultScreen(x));
  return XGetSelectionOwner(x, XInternAtom(x, name.c_str(), False)) != None;
}

// The thread runs its own copy of the function, not the member behind data. An empty function is
// skipped, since calling it would throw.
void onActivate(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<std::function<void()>*>(data);
  if (*action) std::thread(*action).detach();  // a slow receiver never holds the desktop's menu
}

}  // namespace

bool DesktopHasStatusArea(GdkDisplay* display) { return watcherOnSessionBus() || xembedTray(display); }

StatusControls::StatusControls(std::function<void()> onPause, std::function<void()> onStop)
    : onPause_(std::move(onPause)), onStop_(std::move(onStop)) {
  indicator_ = app_indicator_new("korvel-studio-recording", "media-record", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(indicator_, kStatusTitle);
  menu_ = gtk_menu_new();
  // Turns the menu's floating reference into one this object owns, which the destructor's unref
  // gives back.
  g_object_ref_sink(menu_);
  time_ = gtk_menu_item_new_with_label("");
  gtk_widget_set_sensitive(time_, FALSE);
  pause_ = gtk_menu_item_new_with_label(kStatusPause);
  GtkWidget* stop = gtk_menu_item_new_with_label(kStatusStop);
  // The handlers keep the addresses of these members, so the menu must be destroyed before they
  // are, as the destructor does.
  g_signal_connect(pause_, "activate", G_CALLBACK(onActivate), &onPause_);
  g_signal_connect(stop, "activate", G_CALLBACK(onActivate), &onStop_);
  for (GtkWidget* item : {time_, gtk_separator_menu_item_new(), pause_, stop}) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
  }
  gtk_widget_show_all(menu_);
  app_indicator_set_menu(indicator_, GTK_MENU(menu_));
  // A click on the icon itself stops, as the menu's main action.
  app_indicator_set_secondary_activate_target(indicator_, stop);
  update("00:00:00", false);
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

StatusControls::~StatusControls() {
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(indicator_);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

// With "00:01:05" and paused true, the menu's first line reads "En pausa 00:01:05" and the pause
// item offers to resume; its callback stays the same.
void StatusControls::update(const std::string& elapsed, bool paused) {
  app_indicator_set_label(indicator_, elapsed.c_str(), "00:00:00");
  app_indicator_set_icon_full(indicator_, paused ? "media-playback-pause" : "media-record",
                              paused ? kStatusPausedIcon : kStatusRecordingIcon);
  gtk_menu_item_set_label(GTK_MENU_ITEM(time_),
                          fmt::format(fmt::runtime(paused ? kStatusPausedFmt : kStatusRecordingFmt), elapsed).c_str());
  gtk_menu_item_set_label(GTK_MENU_ITEM(pause_), paused ? kStatusResume : kStatusPause);
}

}  // namespace korvel::platform
