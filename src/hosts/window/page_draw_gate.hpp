// Holds back the web view's own drawing until its first page has committed.
//
// Until the web process has painted once, each draw of the view asks it for a
// picture and waits up to half a second for the answer on the window's thread.
// Right after it is started, the web process asks that same thread, and waits,
// for its connection to the network process: a draw in that moment (the
// window's first exposure usually comes then) stalls the window for the whole
// half second. Held, the view shows the window's background until the page
// commits, when the web process is running and has its connection; the page
// is drawn from then on as before.
#pragma once

#include <webkit2/webkit2.h>

#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

class PageDrawGate {
 public:
  explicit PageDrawGate(WebKitWebView* view);

  PageDrawGate(const PageDrawGate&) = delete;
  PageDrawGate& operator=(const PageDrawGate&) = delete;

 private:
  static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void open();

  WebKitWebView* view_;
  signal_connection draw_signal_;
  signal_connection load_signal_;
};

}  // namespace quillora::gtk
