/*
 * Reads the library document and other entries out of a ZIP: get_library goes through get_content,
 * and that through archive, so reads share one opened archive.
 */
#include "domain/library/library_zip.hpp"

#include "base/utf8.hpp"

namespace quillora {

Result<ZipArchive*> LibraryZip::archive() {
  if (!archive_) {
    auto opened = ZipArchive::open(path_);
    if (!opened) return std::unexpected(opened.error());
    archive_.emplace(std::move(*opened));
  }
  return &*archive_;
}

Result<Library> LibraryZip::get_library() {
  auto bytes = get_content(kLibraryDocumentEntry);
  if (!bytes) return std::unexpected(bytes.error());
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Checked before parsing so that bad bytes are reported as an Io error rather than a YAML one.
  if (!is_valid_utf8(text)) {
    return std::unexpected(Error::io_custom("InvalidData", "stream did not contain valid UTF-8"));
  }
  return parse_library(text);
}

Result<std::vector<std::uint8_t>> LibraryZip::get_content(std::string_view entry_name) {
  auto open = archive();
  if (!open) return std::unexpected(open.error());
  return (*open)->read(entry_name);
}

}  // namespace quillora
