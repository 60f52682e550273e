/*
 * Keeps one secret per account through libsecret's blocking calls, and asks the session bus
 * whether a keeper is there. Store, Lookup and Clear find the entry by the same schema and the
 * same account attribute, so a change to either would leave existing entries out of reach. Their
 * failures go through failed(), which turns a GError into the project's error. Available stands
 * apart: it uses a bus connection of its own and reports any failure as false.
 */
#include "platform/secret_service.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <cstdlib>

#include "platform/texts.h"

namespace korvel::platform {
namespace {

constexpr const char* kSecretsName = "org.freedesktop.secrets";
constexpr const char* kAccountKey = "settings";
constexpr int kAskMs = 2000;

// Built once and kept for the life of the process. Zero-initialising the struct leaves the
// attribute after the first without a name, which ends the list.
const SecretSchema* tokenSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.korvel.Studio.AccessToken";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = kAccountKey;
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// Takes over `err` and frees it, so the message is copied out first and callers must not use the
// error afterwards.
base::Error failed(const char* what, GError* err) {
  std::string why = err ? err->message : "";
  g_clear_error(&err);
  return base::Errorf(kErrSecretServiceFmt, what, why.c_str());
}

}  // namespace

SecretService::SecretService(std::string account) : account_(std::move(account)) {}

bool SecretService::Available() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return false;
  // A connection of its own: GLib's shared one would outlive a changed bus.
  GError* err = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (!bus) {
    g_clear_error(&err);
    return false;
  }
  // Asking the bus itself about the name does not start the service, as a call to the service
  // could. The deadline covers this call, not the connection above.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kSecretsName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kAskMs, nullptr, &err);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_clear_error(&err);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return owned;
}

base::Error SecretService::Store(std::string_view secret) const {
  GError* err = nullptr;
  // The view need not end in a NUL, which the C call requires.
  std::string value(secret);
  if (!secret_password_store_sync(tokenSchema(), SECRET_COLLECTION_DEFAULT, kSecretTokenLabel, value.c_str(), nullptr,
                                  &err, kAccountKey, account_.c_str(), nullptr)) {
    return failed("guardar", err);
  }
  return {};
}

base::Result<std::string> SecretService::Lookup() const {
  GError* err = nullptr;
  // Null comes back both on failure and when there is no entry; only `err` tells them apart.
  gchar* found = secret_password_lookup_sync(tokenSchema(), nullptr, &err, kAccountKey, account_.c_str(), nullptr);
  if (err) return failed("leer", err);
  std::string value = found ? found : "";
  secret_password_free(found);
  return value;
}

base::Error SecretService::Clear() const {
  GError* err = nullptr;
  // The returned boolean is also false when nothing matched, so success is judged by `err` alone.
  secret_password_clear_sync(tokenSchema(), nullptr, &err, kAccountKey, account_.c_str(), nullptr);
  if (err) return failed("borrar", err);
  return {};
}

}  // namespace korvel::platform
