/*
 * Wraps show_file_chooser in a closure that asks parent for the window on each call; an empty
 * parent function gives a chooser without one.
 */
#include "hosts/window/folder_picker.hpp"

#include <optional>
#include <string>
#include <utility>

#include "hosts/window/file_dialogs.hpp"

namespace quillora::gtk {

FolderPicker make_folder_picker(std::function<GtkWindow*()> parent) {
  return [parent = std::move(parent)](std::function<void(std::optional<std::string>)> done) {
    show_file_chooser(parent ? parent() : nullptr,
                      {GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Select Folder", "_Select", {}, {}}, std::move(done));
  };
}

}  // namespace quillora::gtk
