// The window's standard menu bar: the application menu titled with the
// product name, then File, Edit, View, Window and an empty Help.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

enum class MenuAction {
  About,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Fullscreen,
  Minimize,
  Maximize
};

class MenuBar {
 public:
  // `on_action` runs on the main loop when an item is chosen.
  MenuBar(const std::string& product_name, std::function<void(MenuAction)> on_action);
  ~MenuBar();

  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(bar_.get()); }
  // The items' keys (Ctrl+Q, F11), for the window that shows the bar.
  GtkAccelGroup* accel_group() const { return accel_group_.get(); }

 private:
  struct Binding {
    MenuBar* owner;
    MenuAction action;
    signal_connection activate_signal;
  };
  static void on_activate(GtkMenuItem* item, gpointer binding);
  GtkWidget* add_item(GtkWidget* menu, const char* label, MenuAction action);

  object_ptr<GtkMenuBar> bar_;
  object_ptr<GtkAccelGroup> accel_group_;
  std::function<void(MenuAction)> on_action_;
  std::vector<std::unique_ptr<Binding>> bindings_;
};

}  // namespace quillora::gtk
