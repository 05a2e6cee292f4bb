/*
 * Carries the desktop's colour choice into GTK's dark-theme setting through a chain of callbacks.
 * The constructor asks for the portal proxy; on_proxy stores it, connects the change signal and
 * then sends one Read. on_read and on_signal both strip the variant wrapping and end in apply, the
 * one place that writes the setting. A single cancellable covers the two pending calls, and their
 * callbacks check for cancellation before they touch the object passed as self.
 */
#include "hosts/window/color_scheme.hpp"

#include <gtk/gtk.h>

#include <string>

namespace quillora::gtk {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
// A portal that does not answer in this time is taken as none.
constexpr int kReadTimeoutMs = 2000;

constexpr guint32 kPrefersDark = 1;
constexpr guint32 kPrefersLight = 2;

constexpr const char* kPreferDarkSetting = "gtk-application-prefer-dark-theme";

// Whether a session bus is there to ask. Without one, GIO would start a bus
// of its own (X11 autolaunch), which would outlive the window.
bool has_session_bus() {
  // An address in the environment is enough, whether or not a bus answers there. Without it the
  // socket in the user's runtime directory has to exist, for example /run/user/1000/bus.
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  std::string socket = std::string(g_get_user_runtime_dir()) + "/bus";
  return g_file_test(socket.c_str(), G_FILE_TEST_EXISTS);
}

// The portal wraps the value in one variant, or two (the older Read).
GVariant* unwrap(GVariant* value) {
  // Uses up the caller's reference and hands one back: the inner value comes with its own
  // reference, so the outer one can be dropped first. A uint32 1 inside two variants takes two
  // rounds; null comes back as null.
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  return value;
}

bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

ColorSchemeWatch::ColorSchemeWatch() : cancellable_(adopt(g_cancellable_new())) {
  if (!has_session_bus()) return;
  // Only the Read call and the signal are used, so the proxy need not fetch the interface's
  // properties first.
  auto flags = static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES);
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, flags, nullptr, kPortalName, kPortalPath, kSettingsInterface,
                           cancellable_.get(), on_proxy, this);
}

ColorSchemeWatch::~ColorSchemeWatch() {
  // Pending calls end with "cancelled" and then touch nothing of this.
  g_cancellable_cancel(cancellable_.get());
  // on_signal has no cancelled check of its own; it relies on its handler being disconnected
  // before this object goes.
  signal_.disconnect();
}

void ColorSchemeWatch::on_proxy(GObject*, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &raw);
  error_ptr error(raw);
  // This has to come before self is used: after a cancel, the watch may already be destroyed.
  if (cancelled(error.get())) return;
  if (!proxy) return;  // no bus: GTK's own setting stands
  auto& watch = *static_cast<ColorSchemeWatch*>(self);
  watch.proxy_ = adopt(proxy);
  // Connected before the Read is sent, so a change made while the answer is pending is still
  // noticed.
  watch.signal_ = signal_connection(proxy, "g-signal", G_CALLBACK(on_signal), &watch);
  g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", kAppearance, kColorScheme), G_DBUS_CALL_FLAGS_NONE,
                    kReadTimeoutMs, watch.cancellable_.get(), on_read, &watch);
}

void ColorSchemeWatch::on_read(GObject* source, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &raw);
  error_ptr error(raw);
  if (cancelled(error.get())) return;
  if (!reply) return;  // no portal, or one without the setting
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  value = unwrap(value);
  static_cast<ColorSchemeWatch*>(self)->apply(value);
  if (value) g_variant_unref(value);
}

void ColorSchemeWatch::on_signal(GDBusProxy*, const char*, const char* signal, GVariant* parameters, gpointer self) {
  if (g_strcmp0(signal, "SettingChanged") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // The two strings point into parameters and are not freed; value is a new reference, released at
  // the end whether or not the key matched.
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_strcmp0(name_space, kAppearance) == 0 && g_strcmp0(key, kColorScheme) == 0) {
    value = unwrap(value);
    static_cast<ColorSchemeWatch*>(self)->apply(value);
  }
  if (value) g_variant_unref(value);
}

void ColorSchemeWatch::apply(GVariant* value) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Taken once, before the first write below, because afterwards the setting may hold the portal's
  // choice instead of GTK's own.
  if (!own_prefers_dark_) {
    gboolean own = FALSE;
    g_object_get(settings, kPreferDarkSetting, &own, nullptr);
    own_prefers_dark_ = own != FALSE;
  }
  guint32 scheme = value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value) : 0;
  // With an own setting of dark, a portal value of 2 writes FALSE, and a later 0 writes TRUE
  // again. A null value or one of another type has become 0 above and takes the same way back.
  bool dark = scheme == kPrefersDark ? true : scheme == kPrefersLight ? false : *own_prefers_dark_;
  g_object_set(settings, kPreferDarkSetting, dark ? TRUE : FALSE, nullptr);
}

}  // namespace quillora::gtk
