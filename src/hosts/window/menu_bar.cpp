#include "hosts/window/menu_bar.hpp"

#include <optional>
#include <string_view>

namespace quillora::gtk {

namespace {

// A key that chooses an item from anywhere in the window, shown beside it.
struct Accelerator {
  guint key;
  GdkModifierType modifiers;
};

// One item of a submenu; no action marks a separator.
struct Entry {
  std::string label;
  std::optional<MenuAction> action;
  std::optional<Accelerator> accelerator = std::nullopt;
};

struct Submenu {
  std::string title;
  std::vector<Entry> entries;
};

const Entry kSeparator{"", std::nullopt};

// Only Ctrl+Q and F11: the page has its own Ctrl key bindings (the zoom keys
// among them) and types other Ctrl combinations as letters, and the page's
// text fields already answer the usual editing keys themselves. The window
// handles these two before the page sees them, so they never reach it.
std::vector<Submenu> standard_menus(const std::string& product_name) {
  using enum MenuAction;
  return {
      {product_name,
       {{"About " + product_name, About}, kSeparator, {"Quit", Quit, Accelerator{GDK_KEY_q, GDK_CONTROL_MASK}}}},
      {"File", {{"Close Window", CloseWindow}}},
      {"Edit",
       {{"Undo", Undo},
        {"Redo", Redo},
        kSeparator,
        {"Cut", Cut},
        {"Copy", Copy},
        {"Paste", Paste},
        {"Select All", SelectAll}}},
      {"View", {{"Fullscreen", Fullscreen, Accelerator{GDK_KEY_F11, GdkModifierType(0)}}}},
      {"Window", {{"Minimize", Minimize}, {"Maximize", Maximize}, kSeparator, {"Close Window", CloseWindow}}},
      {"Help", {}},
  };
}

}  // namespace

MenuBar::MenuBar(const std::string& product_name, std::function<void(MenuAction)> on_action)
    : bar_(sink(GTK_MENU_BAR(gtk_menu_bar_new()))),
      accel_group_(adopt(gtk_accel_group_new())),
      on_action_(std::move(on_action)) {
  for (const auto& submenu : standard_menus(product_name)) {
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
    GtkWidget* menu = gtk_menu_new();
    for (const auto& entry : submenu.entries) {
      if (entry.action) {
        GtkWidget* item = add_item(menu, entry.label.c_str(), *entry.action);
        if (entry.accelerator) {
          gtk_widget_add_accelerator(item, "activate", accel_group_.get(), entry.accelerator->key,
                                     entry.accelerator->modifiers, GTK_ACCEL_VISIBLE);
        }
      } else {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
      }
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_.get()), title);
  }
  gtk_widget_show_all(widget());
}

MenuBar::~MenuBar() { bindings_.clear(); }

GtkWidget* MenuBar::add_item(GtkWidget* menu, const char* label, MenuAction action) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  auto binding = std::make_unique<Binding>(Binding{this, action, {}});
  binding->activate_signal = signal_connection(item, "activate", G_CALLBACK(on_activate), binding.get());
  bindings_.push_back(std::move(binding));
  return item;
}

void MenuBar::on_activate(GtkMenuItem*, gpointer data) {
  auto& binding = *static_cast<Binding*>(data);
  if (binding.owner->on_action_) binding.owner->on_action_(binding.action);
}

}  // namespace quillora::gtk
