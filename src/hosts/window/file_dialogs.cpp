/*
 * Shows native choosers and reports each outcome through a callback. show_file_chooser puts the
 * dialog and its callback in a heap-held OpenDialog, connects that to the response signal and
 * gives up ownership; on_response takes it back, reads the path and frees the dialog before it
 * answers. make_file_dialogs wraps this in an open and a save closure, which differ in action,
 * labels and whether filters or a suggested name are passed.
 */
#include "hosts/window/file_dialogs.hpp"

#include <memory>
#include <utility>

#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

namespace {

// One open dialog and whom to answer; lives until the dialog answers.
struct OpenDialog {
  object_ptr<GtkFileChooserNative> chooser;
  std::function<void(std::optional<std::string>)> done;
  // Declared last and so destroyed first: the handler is disconnected while chooser still holds
  // its reference.
  signal_connection response_signal;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> open(static_cast<OpenDialog*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // An accepted choice without a local path gives a null name, and the caller then gets nothing,
    // as after a cancel.
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) chosen = take_string(name);
  }
  // Moved out first because the reset destroys the struct it sits in. The dialog's state is gone
  // before done runs, so done can open another chooser without this one still being held.
  auto done = std::move(open->done);
  open.reset();
  done(std::move(chosen));
}

// "*.[mM][pP]3": GTK's patterns tell letter cases apart, file names do not always agree.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c)), upper = static_cast<char>(g_ascii_toupper(c));
    // Characters without an ASCII letter case are copied as they are, so "7z" becomes "*.7[zZ]".
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += std::string("[") + lower + upper + "]";
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    // The chooser takes the floating reference.
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& extension : f.extensions) {
      gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

}  // namespace

void show_file_chooser(GtkWindow* parent, const ChooserOptions& options,
                       std::function<void(std::optional<std::string>)> done) {
  auto open = std::make_unique<OpenDialog>();
  open->chooser =
      adopt(gtk_file_chooser_native_new(options.title, parent, options.action, options.accept_label, "_Cancel"));
  open->done = std::move(done);
  // A plain pointer, because open is empty after the release below while the chooser still has to
  // be shown.
  GtkFileChooserNative* chooser = open->chooser.get();
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), FALSE);
  add_filters(GTK_FILE_CHOOSER(chooser), options.filters);
  if (options.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    // The learner is asked before a file is replaced.
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    // With no suggestion the name field is left as the chooser sets it up.
    if (!options.suggested_name.empty()) {
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), options.suggested_name.c_str());
    }
  }
  open->response_signal = signal_connection(chooser, "response", G_CALLBACK(on_response), open.get());
  // The dialog answers once; on_response takes the state back then.
  open.release();
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

FileDialogs make_file_dialogs(std::function<GtkWindow*()> parent) {
  FileDialogs dialogs;
  // Each closure keeps its own copy of parent, so both stay usable after this function returns. An
  // empty parent function counts as no window.
  dialogs.pick_file = [parent](const std::vector<FileFilter>& filters,
                               std::function<void(std::optional<std::string>)> done) {
    show_file_chooser(parent ? parent() : nullptr, {GTK_FILE_CHOOSER_ACTION_OPEN, "Open File", "_Open", {}, filters},
                      std::move(done));
  };
  dialogs.pick_save = [parent](const std::string& suggested_name,
                               std::function<void(std::optional<std::string>)> done) {
    show_file_chooser(parent ? parent() : nullptr,
                      {GTK_FILE_CHOOSER_ACTION_SAVE, "Save File", "_Save", suggested_name, {}}, std::move(done));
  };
  return dialogs;
}

}  // namespace quillora::gtk
