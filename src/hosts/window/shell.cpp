#include "hosts/window/shell.hpp"

#include <unistd.h>

#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "base/dirs.hpp"
#include "base/registry.hpp"
#include "base/runtime.hpp"
#include "commands/bridge.hpp"
#include "hosts/window/color_scheme.hpp"
#include "hosts/window/file_dialogs.hpp"
#include "hosts/window/folder_picker.hpp"
#include "hosts/window/gobject.hpp"
#include "hosts/window/main_window.hpp"
#include "hosts/window/menu_bar.hpp"
#include "hosts/window/popup_menu.hpp"
#include "hosts/window/scheme_adapter.hpp"

namespace quillora {

namespace {

using namespace gtk;

// The GTK application: what commands reach of the shell (AppHandle), and the
// event loop's start-up ("startup": menu bar and web context; "activate":
// the window, then the start-up hook, then page calls).
class GtkShell final : public AppHandle {
 public:
  GtkShell(const AppDescription& description, const Dispatcher& dispatcher, std::function<void(AppHandle&)> hook)
      : description_(description),
        setup_hook_(std::move(hook)),
        bridge_(dispatcher, *this, make_folder_picker([this] { return parent_window(); }),
                make_file_dialogs([this] { return parent_window(); })),
        app_(adopt(gtk_application_new(description.identifier.c_str(), G_APPLICATION_NON_UNIQUE))) {
    startup_signal_ = signal_connection(app_.get(), "startup", G_CALLBACK(on_startup), this);
    activate_signal_ = signal_connection(app_.get(), "activate", G_CALLBACK(on_activate), this);
  }

  ~GtkShell() override {
    activate_signal_.disconnect();
    startup_signal_.disconnect();
    main_window_.reset();
    menu_bar_.reset();
    color_scheme_.reset();
  }

  // Runs the event loop until the window closes or Quit; the exit status.
  int run() { return g_application_run(G_APPLICATION(app_.get()), 0, nullptr); }

  std::expected<std::filesystem::path, ShellError> app_config_dir() const override { return resolve_app_config_dir(); }
  std::optional<std::filesystem::path> app_data_dir() const override { return resolve_app_data_dir(); }

  std::shared_ptr<Window> get_webview_window(std::string_view label) override {
    if (!main_window_ || main_window_->label() != label || !main_window_->gtk_window()) return nullptr;
    return main_window_;
  }

  std::shared_ptr<PopupMenu> create_menu(const std::vector<std::string>& items) override {
    return std::make_shared<GtkPopupMenu>(items);
  }

  Registry& registry() override { return registry_; }
  Runtime& runtime() override { return runtime_; }

 private:
  static void on_startup(GApplication*, gpointer self) { static_cast<GtkShell*>(self)->startup(); }
  static void on_activate(GApplication*, gpointer self) { static_cast<GtkShell*>(self)->activate(); }

  void startup() {
    // The application id names the desktop entry and the icon. As the program
    // class it becomes the class half of the window's WM_CLASS, which a desktop
    // matches against the entry's StartupWMClass; set here, after GTK's own
    // initialisation, which would put back the capitalised program name.
    gdk_set_program_class(description_.identifier.c_str());
    gtk_window_set_default_icon_name(description_.identifier.c_str());
    web_context_ = adopt(webkit_web_context_new());
    register_app_scheme(web_context_.get());
    menu_bar_ = std::make_unique<MenuBar>(description_.product_name, [this](MenuAction action) { on_menu(action); });
    color_scheme_ = std::make_unique<ColorSchemeWatch>();
  }

  void activate() {
    if (main_window_) {
      if (GtkWindow* window = main_window_->gtk_window()) gtk_window_present(window);
      return;
    }
    main_window_ =
        std::make_shared<MainWindow>(app_.get(), description_, web_context_.get(), menu_bar_->widget(), bridge_);
    gtk_window_add_accel_group(main_window_->gtk_window(), menu_bar_->accel_group());
    setup_hook_(*this);
    main_window_->open_bridge();
  }

  void on_menu(MenuAction action) {
    switch (action) {
      case MenuAction::About:
        gtk_show_about_dialog(parent_window(), "program-name", description_.product_name.c_str(), "version",
                              description_.version.c_str(), "comments", description_.description.c_str(), nullptr);
        return;
      case MenuAction::Quit:
        g_application_quit(G_APPLICATION(app_.get()));
        return;
      default:
        if (main_window_) main_window_->perform(action);
        return;
    }
  }

  GtkWindow* parent_window() const { return main_window_ ? main_window_->gtk_window() : nullptr; }

  const AppDescription& description_;
  std::function<void(AppHandle&)> setup_hook_;
  // The runtime goes before the shared values, so no worker still uses them.
  Registry registry_;
  Runtime runtime_;
  Bridge bridge_;
  object_ptr<GtkApplication> app_;
  object_ptr<WebKitWebContext> web_context_;
  std::unique_ptr<MenuBar> menu_bar_;
  std::unique_ptr<ColorSchemeWatch> color_scheme_;
  std::shared_ptr<MainWindow> main_window_;
  signal_connection startup_signal_;
  signal_connection activate_signal_;
};

}  // namespace

void run_gtk_application(const AppDescription& description, const Dispatcher& dispatcher,
                         std::function<void(AppHandle&)> setup_hook, std::function<void(AppHandle&)> close_hook) {
  g_set_prgname(description.executable.c_str());
  g_set_application_name(description.product_name.c_str());
  GtkShell shell(description, dispatcher, std::move(setup_hook));
  int status = shell.run();
  if (close_hook) close_hook(shell);
  // Ending here rather than returning leaves the shell and its shared values
  // alive until the process is gone: nothing is stopped or flushed at exit.
  // Exit handlers of the audio and speech libraries are skipped too: some wait
  // for their own threads, which would keep a closed window's process alive.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

}  // namespace quillora
