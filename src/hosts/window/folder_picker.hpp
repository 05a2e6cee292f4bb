// The folder picker the page reaches through the bridge: a native file
// chooser in folder mode, answering the chosen path or nothing.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "commands/bridge.hpp"

namespace quillora::gtk {

// `parent` gives the window the dialog belongs to (null: none) when it opens.
FolderPicker make_folder_picker(std::function<GtkWindow*()> parent);

}  // namespace quillora::gtk
