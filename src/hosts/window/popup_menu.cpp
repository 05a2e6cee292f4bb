#include "hosts/window/popup_menu.hpp"

#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

namespace {

using event_ptr = handle<GdkEvent*, gdk_event_free>;

// A button press at the pointer on the window: popups grab the pointer with
// the device of the event that triggered them, and a page call has none.
event_ptr trigger_event(GdkWindow* surface, GdkDevice* pointer, const GdkRectangle& at) {
  event_ptr event(gdk_event_new(GDK_BUTTON_PRESS));
  GdkEventButton& button = event.get()->button;
  button.window = GDK_WINDOW(g_object_ref(surface));
  button.send_event = TRUE;
  button.time = GDK_CURRENT_TIME;
  button.x = at.x;
  button.y = at.y;
  button.button = GDK_BUTTON_SECONDARY;
  if (pointer) gdk_event_set_device(event.get(), pointer);
  return event;
}

}  // namespace

GtkPopupMenu::GtkPopupMenu(const std::vector<std::string>& items) : menu_(sink(GTK_MENU(gtk_menu_new()))) {
  for (const auto& text : items) {
    GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
    gtk_widget_show(item);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
  }
}

GtkPopupMenu::~GtkPopupMenu() {
  if (gtk_menu_get_attach_widget(menu_.get())) gtk_menu_detach(menu_.get());
}

void GtkPopupMenu::popup_over(GtkWindow* window) {
  GtkWidget* toplevel = GTK_WIDGET(window);
  GdkWindow* surface = gtk_widget_get_window(toplevel);
  if (!surface) return;
  if (gtk_menu_get_attach_widget(menu_.get()) != toplevel) {
    if (gtk_menu_get_attach_widget(menu_.get())) gtk_menu_detach(menu_.get());
    gtk_menu_attach_to_widget(menu_.get(), toplevel, nullptr);
  }
  // Called from a page call, not from an input event: there is no current
  // event to take the pointer from, so ask the seat where the pointer is.
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(toplevel));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkRectangle at{0, 0, 1, 1};
  if (pointer) gdk_window_get_device_position(surface, pointer, &at.x, &at.y, nullptr);
  event_ptr event = trigger_event(surface, pointer, at);
  gtk_menu_popup_at_rect(menu_.get(), surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, event.get());
}

}  // namespace quillora::gtk
