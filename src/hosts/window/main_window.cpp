/*
 * Builds the window around a web view and turns menu actions and Window calls into GTK and WebKit
 * calls. The constructor connects the signals and creates the bridge adapter before it loads the
 * start page. The window can be closed before this object goes: on_destroy then clears alive_,
 * after which perform, the devtools calls, popup_menu and set_zoom do nothing, and the destructor
 * skips destroying the widget. devtools_open_ follows the inspector through the open and close
 * calls and its closed signal.
 */
#include "hosts/window/main_window.hpp"

#include "hosts/window/app_uri.hpp"
#include "hosts/window/popup_menu.hpp"

namespace quillora::gtk {

namespace {

// The context and content manager can be set only while the view is constructed, hence the
// property list. The view takes its own references to settings and content, so the local ones may
// end here; sink turns the new widget's floating reference into an owned one.
object_ptr<WebKitWebView> make_web_view(WebKitWebContext* context) {
  auto settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  auto content = adopt(webkit_user_content_manager_new());
  return sink(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings.get(),
                                           "user-content-manager", content.get(), nullptr)));
}

// Null for actions that are no editing command, such as About or Quit, which perform then passes
// over.
const char* editing_command(MenuAction action) {
  switch (action) {
    case MenuAction::Undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case MenuAction::Redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case MenuAction::Cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case MenuAction::Copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case MenuAction::Paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case MenuAction::SelectAll:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default:
      return nullptr;
  }
}

bool window_state_has(GtkWindow* window, GdkWindowState state) {
  // A widget that is not yet realized has no GdkWindow; it counts as not having the state.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface && (gdk_window_get_state(surface) & state) != 0;
}

}  // namespace

// GTK holds its own reference to a toplevel window and the view owns its inspector, so both are
// retained, not adopted. view_ must be declared before inspector_ and draw_gate_, since members
// are initialised in declaration order and both are made from it.
MainWindow::MainWindow(GtkApplication* app, const AppDescription& description, WebKitWebContext* context,
                       GtkWidget* menu_bar, const Bridge& bridge)
    : label_(description.window_label),
      window_(retain(GTK_WINDOW(gtk_application_window_new(app)))),
      view_(make_web_view(context)),
      inspector_(retain(webkit_web_view_get_inspector(view_.get()))),
      draw_gate_(view_.get()) {
  gtk_window_set_title(window_.get(), description.window_title.c_str());
  gtk_window_set_default_size(window_.get(), description.window_width, description.window_height);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  // The view expands into all the height the menu bar leaves.
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_.get()), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_.get()), box);

  destroy_signal_ = signal_connection(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
  inspector_closed_signal_ = signal_connection(inspector_.get(), "closed", G_CALLBACK(on_inspector_closed), this);
  // Connected before the load below, so the start page's own navigation goes through the policy
  // too.
  policy_signal_ = signal_connection(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  bridge_ = std::make_unique<BridgeAdapter>(view_.get(), bridge, *this);

  gtk_widget_show_all(GTK_WIDGET(window_.get()));
  gtk_widget_grab_focus(GTK_WIDGET(view_.get()));
  webkit_web_view_load_uri(view_.get(), std::string(kAppStartUri).c_str());
}

MainWindow::~MainWindow() {
  // The destroy and inspector handlers carry this object as their data, so they are disconnected
  // before anything is torn down. The destroy call below therefore no longer reaches on_destroy,
  // and the bridge adapter goes while the view it was given still exists.
  policy_signal_.disconnect();
  inspector_closed_signal_.disconnect();
  destroy_signal_.disconnect();
  bridge_.reset();
  if (alive_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void MainWindow::open_bridge() { bridge_->open(); }

void MainWindow::perform(MenuAction action) {
  if (!alive_) return;
  GtkWindow* window = window_.get();
  switch (action) {
    case MenuAction::CloseWindow:
      // Only requests the close, as the title bar's button does; alive_ changes later, when the
      // destroy signal arrives.
      gtk_window_close(window);
      return;
    case MenuAction::Fullscreen:
      // The current state is asked for each time, so the toggle stays right after the window
      // manager has changed it.
      if (window_state_has(window, GDK_WINDOW_STATE_FULLSCREEN)) {
        gtk_window_unfullscreen(window);
      } else {
        gtk_window_fullscreen(window);
      }
      return;
    case MenuAction::Minimize:
      gtk_window_iconify(window);
      return;
    case MenuAction::Maximize:
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
      return;
    default:
      if (const char* command = editing_command(action)) webkit_web_view_execute_editing_command(view_.get(), command);
      return;
  }
}

bool MainWindow::is_devtools_open() { return alive_ && devtools_open_; }

void MainWindow::open_devtools() {
  if (!alive_) return;
  webkit_web_inspector_show(inspector_.get());
  // Set here because the signal handlers only ever clear the flag.
  devtools_open_ = true;
}

void MainWindow::close_devtools() {
  if (!alive_) return;
  webkit_web_inspector_close(inspector_.get());
  devtools_open_ = false;
}

void MainWindow::popup_menu(PopupMenu& menu) {
  if (!alive_) return;
  // A menu of another kind is passed over without effect.
  if (auto* ours = dynamic_cast<GtkPopupMenu*>(&menu)) ours->popup_over(window_.get());
}

void MainWindow::set_zoom(double zoom) {
  if (alive_) webkit_web_view_set_zoom_level(view_.get(), zoom);
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  window.alive_ = false;
  window.devtools_open_ = false;
}

gboolean MainWindow::on_inspector_closed(WebKitWebInspector*, gpointer self) {
  static_cast<MainWindow*>(self)->devtools_open_ = false;
  // FALSE lets other handlers of the signal run as well.
  return FALSE;
}

// The window shows only the application's scheme: every other navigation, in
// any frame, and every new window is refused.
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // A request without an address is refused like a foreign one.
      if (uri && is_app_uri(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      // TRUE tells WebKit that the decision has been made here, for a refusal as well as for a
      // use.
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    // Other decisions, such as those on a response, are left to WebKit's default handling.
    default:
      return FALSE;
  }
}

}  // namespace quillora::gtk
