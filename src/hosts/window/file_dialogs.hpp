// Native file choosers the page reaches through the bridge: one shown chooser
// answering the chosen path or nothing, and the open-file and save dialogs
// made with it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commands/bridge.hpp"

namespace quillora::gtk {

struct ChooserOptions {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = "";
  const char* accept_label = "_Open";
  std::string suggested_name;       // save dialogs only
  std::vector<FileFilter> filters;  // open dialogs only; none: every file
};

// Shows a modal chooser over `parent` (may be null); `done` gets the chosen
// path once the learner answers, or nothing when the dialog was cancelled.
void show_file_chooser(GtkWindow* parent, const ChooserOptions& options,
                       std::function<void(std::optional<std::string>)> done);

// `parent` gives the window the dialog belongs to (null: none) when it opens.
FileDialogs make_file_dialogs(std::function<GtkWindow*()> parent);

}  // namespace quillora::gtk
