// The window labelled "main": a GTK window holding the menu bar and the web
// view that shows the application's own scheme, with the bridge installed.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "commands/app_handle.hpp"
#include "commands/bridge.hpp"
#include "hosts/common/app_description.hpp"
#include "hosts/window/bridge_adapter.hpp"
#include "hosts/window/gobject.hpp"
#include "hosts/window/menu_bar.hpp"
#include "hosts/window/page_draw_gate.hpp"

namespace quillora::gtk {

class MainWindow final : public Window {
 public:
  // Builds and shows the window and starts loading the page. Page calls wait
  // for open_bridge().
  MainWindow(GtkApplication* app, const AppDescription& description, WebKitWebContext* context, GtkWidget* menu_bar,
             const Bridge& bridge);
  ~MainWindow() override;

  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void open_bridge();
  // Null once the window has been closed.
  GtkWindow* gtk_window() const { return alive_ ? window_.get() : nullptr; }
  // The window and editing items of the menu bar.
  void perform(MenuAction action);

  // Window
  std::string label() const override { return label_; }
  bool is_devtools_open() override;
  void open_devtools() override;
  void close_devtools() override;
  void popup_menu(PopupMenu& menu) override;
  void set_zoom(double zoom) override;

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_inspector_closed(WebKitWebInspector* inspector, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);

  std::string label_;
  object_ptr<GtkWindow> window_;
  object_ptr<WebKitWebView> view_;
  object_ptr<WebKitWebInspector> inspector_;
  PageDrawGate draw_gate_;
  bool alive_ = true;
  bool devtools_open_ = false;
  std::unique_ptr<BridgeAdapter> bridge_;
  signal_connection destroy_signal_;
  signal_connection inspector_closed_signal_;
  signal_connection policy_signal_;
};

}  // namespace quillora::gtk
