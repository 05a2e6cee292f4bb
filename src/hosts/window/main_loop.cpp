#include "hosts/window/main_loop.hpp"

#include <glib.h>

#include <memory>

namespace quillora::gtk {

namespace {

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main_loop(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  // The idle source owns the task and deletes it on the main loop after running it.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), delete_task);
}

}  // namespace quillora::gtk
