// Ownership of GLib/GObject handles: aliases of the RAII handle for the
// GObject family, GError, GBytes and g_malloc'd strings, and a signal
// connection that disconnects itself when its owner goes.
#pragma once

#include <glib-object.h>

#include <string>
#include <utility>

#include "base/handle.hpp"

namespace quillora::gtk {

namespace detail {
inline void unref_object(gpointer object) { g_object_unref(object); }
template <typename O>
void unref_typed(O* object) {
  unref_object(object);
}
inline void free_chars(gchar* text) { g_free(text); }
}  // namespace detail

// One reference to a GObject (widgets included).
template <typename O>
using object_ptr = handle<O*, detail::unref_typed<O>>;

using error_ptr = handle<GError*, g_error_free>;
using bytes_ptr = handle<GBytes*, g_bytes_unref>;
using chars_ptr = handle<gchar*, detail::free_chars>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <typename O>
object_ptr<O> adopt(O* object) {
  return object_ptr<O>(object);
}

// Adds a reference of our own (to a "transfer none" result).
template <typename O>
object_ptr<O> retain(O* object) {
  if (object) g_object_ref(object);
  return object_ptr<O>(object);
}

// Owns a newly created widget or other initially-floating object.
template <typename O>
object_ptr<O> sink(O* object) {
  if (object) g_object_ref_sink(object);
  return object_ptr<O>(object);
}

// The text of a g_malloc'd string, freed here; empty for null.
inline std::string take_string(gchar* text) {
  chars_ptr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// A signal handler connected to an object it keeps alive; disconnected when
// the connection goes, so no callback reaches an owner that no longer exists.
class signal_connection {
 public:
  signal_connection() = default;
  signal_connection(gpointer instance, const char* signal, GCallback callback, gpointer data)
      : instance_(G_OBJECT(g_object_ref(instance))), id_(g_signal_connect(instance, signal, callback, data)) {}
  ~signal_connection() { disconnect(); }

  signal_connection(const signal_connection&) = delete;
  signal_connection& operator=(const signal_connection&) = delete;
  signal_connection(signal_connection&& other) noexcept
      : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}
  signal_connection& operator=(signal_connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::move(other.instance_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }

  void disconnect() {
    if (instance_ && id_ != 0 && g_signal_handler_is_connected(instance_.get(), id_)) {
      g_signal_handler_disconnect(instance_.get(), id_);
    }
    id_ = 0;
    instance_.reset();
  }

 private:
  object_ptr<GObject> instance_;
  gulong id_ = 0;
};

}  // namespace quillora::gtk
