// The desktop's colour scheme, for the page: the web view reports GTK's
// gtk-application-prefer-dark-theme setting to the page as its
// prefers-color-scheme and tells it when it changes. GTK 3 itself does not
// read the settings portal, where current desktops keep the choice, so this
// watches the portal's org.freedesktop.appearance color-scheme and sets the
// GTK setting from it, at start and whenever the desktop's choice changes.
// Without a portal (or without a session bus) GTK's own setting stands.
// Nothing here waits: the bus, the proxy and the read are all asynchronous.
#pragma once

#include <gio/gio.h>

#include <optional>

#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

class ColorSchemeWatch {
 public:
  ColorSchemeWatch();
  ~ColorSchemeWatch();

  ColorSchemeWatch(const ColorSchemeWatch&) = delete;
  ColorSchemeWatch& operator=(const ColorSchemeWatch&) = delete;

 private:
  static void on_proxy(GObject* source, GAsyncResult* result, gpointer self);
  static void on_read(GObject* source, GAsyncResult* result, gpointer self);
  static void on_signal(GDBusProxy* proxy, const char* sender, const char* signal, GVariant* parameters, gpointer self);
  // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything
  // else) leaves GTK's own setting.
  void apply(GVariant* value);

  object_ptr<GCancellable> cancellable_;
  object_ptr<GDBusProxy> proxy_;
  signal_connection signal_;
  // GTK's own setting before the portal changed it.
  std::optional<bool> own_prefers_dark_;
};

}  // namespace quillora::gtk
