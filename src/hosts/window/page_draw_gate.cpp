#include "hosts/window/page_draw_gate.hpp"

namespace quillora::gtk {

PageDrawGate::PageDrawGate(WebKitWebView* view)
    : view_(view),
      draw_signal_(view, "draw", G_CALLBACK(on_draw), this),
      load_signal_(view, "load-changed", G_CALLBACK(on_load_changed), this) {}

// Connected before the view's own handler: TRUE ends the signal there.
gboolean PageDrawGate::on_draw(GtkWidget*, cairo_t*, gpointer) { return TRUE; }

// A load that fails before committing ends as finished: the view then shows
// the failure page, drawn as any page.
void PageDrawGate::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) static_cast<PageDrawGate*>(self)->open();
}

void PageDrawGate::open() {
  draw_signal_.disconnect();
  load_signal_.disconnect();
  gtk_widget_queue_draw(GTK_WIDGET(view_));
}

}  // namespace quillora::gtk
