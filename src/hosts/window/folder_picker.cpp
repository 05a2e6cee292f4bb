#include "hosts/window/folder_picker.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

namespace {

// One open dialog and whom to answer; lives until the dialog answers.
struct OpenDialog {
  object_ptr<GtkFileChooserNative> chooser;
  std::function<void(std::optional<std::string>)> done;
  signal_connection response_signal;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  std::optional<std::string> folder;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) folder = take_string(name);
  }
  auto done = std::move(open->done);
  open.reset();
  done(std::move(folder));
}

}  // namespace

FolderPicker make_folder_picker(std::function<GtkWindow*()> parent) {
  return [parent = std::move(parent)](std::function<void(std::optional<std::string>)> done) {
    auto open = std::make_unique<OpenDialog>();
    open->chooser = adopt(gtk_file_chooser_native_new("Select Folder", parent ? parent() : nullptr,
                                                      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel"));
    open->done = std::move(done);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->chooser.get()), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(open->chooser.get()), FALSE);
    GtkFileChooserNative* chooser = open->chooser.get();
    open->response_signal = signal_connection(chooser, "response", G_CALLBACK(on_response), open.get());
    // The dialog answers once; on_response takes the state back then.
    open.release();
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  };
}

}  // namespace quillora::gtk
