/*
 * Binds the studio's keys as portal shortcuts and reports presses from a background thread. The
 * caller's thread connects and checks the offer, so those errors come back at once; the new thread
 * then binds, which may wait on the user, and listens for Activated signals until told to stop.
 * Both sides share one Listener, held by the thread and by the returned stop function. The stop
 * raises a flag, cancels a pending bind and wakes the loop, since the thread may be in either
 * phase.
 */
#include "recorder/portal_shortcuts.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "base/log.h"
#include "recorder/portal_bus.h"
#include "recorder/texts.h"

namespace korvel::recorder {
namespace {

constexpr PortalTexts kShortcutTexts{kShortcutPortal, kShortcutsCanceled};

// One binding of the keys: the portal connection, and the thread that binds
// and then listens on it.
struct Listener {
  // Takes the pair that Context::WithCancel returns; `cancel` ends `ctx`.
  explicit Listener(std::pair<base::Context, base::CancelFunc> stop)
      : ctx(std::move(stop.first)), cancel(std::move(stop.second)) {}
  std::unique_ptr<PortalBus> bus;
  // Set before the thread starts and not changed afterwards, so the thread reads it without a
  // lock.
  std::vector<platform::HotkeyBinding> keys;
  std::function<void(int)> onHotkey;
  base::Context ctx;  // ended by the stop: a binding still waiting gives up
  base::CancelFunc cancel;
  // Written by whoever stops and read by the listening thread, hence atomic.
  std::atomic<bool> stopping{false};
  // Used by the listening thread alone, from the bind to the close.
  std::string session;
  std::thread thread;
};

void logFailure(const Listener& l, const base::Error& err) {
  // A bind cut short by the stop is expected, so it is not logged.
  if (!l.ctx.Done()) base::LogLine("F9 y F10 no quedaron asignados: " + err.text());
}

// No error when the portal on `bus` offers GlobalShortcuts.
base::Error shortcutsOffered(PortalBus& bus) {
  auto props = bus.Properties(kGlobalShortcuts);
  if (!props.ok()) return base::Error(kShortcutsNotOffered + props.error().text());
  if (PortalUint(props->v, "version") == 0) return base::Error(kShortcutsNotOffered + std::string("versión 0"));
  return {};
}

// Leaves the session handle in the Listener even when the second request fails, so `listen` can
// close it.
base::Error bind(Listener& l) {
  const std::string token = fmt::format("korvelkeys{}", static_cast<long>(getpid()));
  TRY(auto created, l.bus->Request(l.ctx, kGlobalShortcuts, kShortcutTexts, "CreateSession", kPortalStepSession,
                                   nullptr, [&](GVariantBuilder* o) {
                                     g_variant_builder_add(o, "{sv}", "session_handle_token",
                                                           g_variant_new_string(token.c_str()));
                                   }));
  l.session = PortalSessionHandle(created.v);
  if (l.session.empty()) return base::Error(kShortcutsNoSession);
  // Built before the request, because the lambda below only reads it while filling in the
  // arguments.
  const auto shortcuts = PortalShortcutsFor(l.keys);
  // The keys the desktop chose are its own to show.
  TRY([[maybe_unused]] auto bound,
      l.bus->Request(
          l.ctx, kGlobalShortcuts, kShortcutTexts, "BindShortcuts", kShortcutsStepBind,
          [&](GVariantBuilder* b) {
            g_variant_builder_add(b, "o", l.session.c_str());
            // The list holds one pair per key: its id and a dictionary of properties. Ending an
            // inner builder hands its value to the outer one, so nothing is freed by hand.
            GVariantBuilder list;
            g_variant_builder_init(&list, G_VARIANT_TYPE("a(sa{sv})"));
            for (const auto& s : shortcuts) {
              GVariantBuilder props;
              g_variant_builder_init(&props, G_VARIANT_TYPE_VARDICT);
              g_variant_builder_add(&props, "{sv}", "description", g_variant_new_string(s.description.c_str()));
              g_variant_builder_add(&props, "{sv}", "preferred_trigger",
                                    g_variant_new_string(s.preferred_trigger.c_str()));
              g_variant_builder_add(&list, "(s@a{sv})", s.id.c_str(), g_variant_builder_end(&props));
            }
            g_variant_builder_add_value(b, g_variant_builder_end(&list));
            g_variant_builder_add(b, "s", "");  // no parent window for the dialog
          },
          nullptr));
  return {};
}

// The body of the thread. The bind runs first because its requests drive the same context as the
// loop below; a failed bind ends the thread, and a later stop then just joins it.
void listen(Listener& l) {
  if (auto err = bind(l)) {
    logFailure(l, err);
    l.bus->CloseSession(l.session);
    return;
  }
  GMainContext* loop = l.bus->context();
  // A signal is delivered to the context that is the thread's default when it is subscribed, so
  // this must come before the subscription.
  g_main_context_push_thread_default(loop);
  auto onActivated =
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
        auto* self = static_cast<Listener*>(data);
        const gchar* session = nullptr;
        const gchar* shortcut = nullptr;
        // Unpacking a value of another shape is an error in GLib, so a signal that does not match
        // is dropped first.
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(osta{sv})"))) return;
        // The two strings are borrowed from `params` and valid only during this callback; the
        // timestamp and the options are skipped with null.
        g_variant_get(params, "(&o&st@a{sv})", &session, &shortcut, nullptr, nullptr);
        // Activated comes from the portal's common path, so the session tells whose shortcut it
        // is. Presses that arrive after the stop are dropped.
        if (self->session != session || self->stopping) return;
        const int id = HotkeyIdOf(self->keys, shortcut);
        // Runs on the listening thread, so a slow handler delays the presses after it.
        if (id != 0 && self->onHotkey) self->onHotkey(id);
      };
  const guint sub =
      g_dbus_connection_signal_subscribe(l.bus->connection(), nullptr, kGlobalShortcuts, "Activated", kPortalPath,
                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onActivated, &l, nullptr);
  while (!l.stopping) g_main_context_iteration(loop, TRUE);
  g_dbus_connection_signal_unsubscribe(l.bus->connection(), sub);
  // Empties the context of deliveries still queued, as their callback data points at this
  // Listener.
  while (g_main_context_iteration(loop, FALSE)) {}
  g_main_context_pop_thread_default(loop);
  l.bus->CloseSession(l.session);
}

}  // namespace

// Any key other than F9 is taken as the stop key. There is exactly one entry per key, in the same
// order, and HotkeyIdOf depends on that.
std::vector<PortalShortcut> PortalShortcutsFor(const std::vector<platform::HotkeyBinding>& keys) {
  std::vector<PortalShortcut> out;
  for (const auto& k : keys) {
    if (k.key == platform::HotkeyKey::F9) {
      out.push_back({"pausar", kShortcutPauseDescription, "F9"});
    } else {
      out.push_back({"detener", kShortcutStopDescription, "F10"});
    }
  }
  return out;
}

int HotkeyIdOf(const std::vector<platform::HotkeyBinding>& keys, const std::string& shortcutId) {
  const auto shortcuts = PortalShortcutsFor(keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    // The same index serves both lists. With F9 bound as id 7 and F10 as id 8, "detener" matches
    // at index 1 and gives 8.
    if (shortcuts[i].id == shortcutId) return keys[i].id;
  }
  // 0 stands for no match, so a binding whose own id is 0 would never be reported.
  return 0;
}

// Only reads a property: no session is opened and no dialog appears. The connection closes on
// return.
bool PortalOffersGlobalShortcuts() {
  PortalBus bus;
  return bus.Connect(kShortcutsStepBind).ok() && shortcutsOffered(bus).ok();
}

base::Result<std::function<void()>> RunPortalHotkeyLoop(std::vector<platform::HotkeyBinding> keys,
                                                        std::function<void(int id)> onHotkey) {
  // Shared, because the thread and the stop function may each outlive the other.
  auto l = std::make_shared<Listener>(base::Context::WithCancel(base::Context::Background()));
  l->bus = std::make_unique<PortalBus>();
  RETURN_IF_ERROR(l->bus->Connect(kShortcutsStepBind));
  RETURN_IF_ERROR(shortcutsOffered(*l->bus));
  l->keys = std::move(keys);
  l->onHotkey = std::move(onHotkey);
  // Started last, once the keys and the handler are in place.
  l->thread = std::thread([l] { listen(*l); });
  return std::function<void()>([l] {
    // Only the first stop acts; later calls return at once, without waiting for the thread.
    if (l->stopping.exchange(true)) return;
    // Ends a Request still waiting in `bind`, while the wakeup below ends a blocked iteration in
    // `listen`. The flag is already set, so the woken loop sees it.
    l->cancel();
    g_main_context_wakeup(l->bus->context());
    // True when the handler itself calls the stop. A thread cannot join itself, so it is detached
    // and finishes alone; its own reference keeps the Listener alive until then.
    if (l->thread.get_id() == std::this_thread::get_id()) {
      l->thread.detach();
    } else {
      l->thread.join();
    }
  });
}

}  // namespace korvel::recorder
