// A menu of plain items popped up over a window at the pointer.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "commands/app_handle.hpp"
#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

class GtkPopupMenu final : public PopupMenu {
 public:
  // Plain enabled items with these texts, in order, without shortcut or action.
  explicit GtkPopupMenu(const std::vector<std::string>& items);
  ~GtkPopupMenu() override;

  // Shows the menu over the window, its corner at the pointer.
  void popup_over(GtkWindow* window);

 private:
  object_ptr<GtkMenu> menu_;
};

}  // namespace quillora::gtk
