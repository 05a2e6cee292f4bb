/*
 * Writes a new ZIP file from a list of entries with libzip. Each entry is first registered as a
 * source, which may be a string in memory, a whole file or a part of a file; the content is read
 * and compressed only in zip_close. The entries, the files they name and the cancel function must
 * therefore stay unchanged until then.
 */
#include "formats/zip/zip_writer.hpp"

#include <zip.h>

#include <cerrno>
#include <cstdio>

#include "base/handle.hpp"

namespace quillora {

namespace {

void discard_archive(zip_t* archive) { zip_discard(archive); }

// An archive being written; dropped without writing anything unless closed.
using ZipHandle = handle<zip_t*, discard_archive>;

Error archive_error(zip_t* archive, std::string_view what) {
  return Error::zip(std::string(what) + ": " + zip_strerror(archive));
}

// Registers one entry under its name; an earlier entry with the same name is replaced.
Result<> add_entry(zip_t* archive, const ZipWriteEntry& entry) {
  zip_source_t* source = nullptr;
  if (const auto* bytes = std::get_if<std::string>(&entry.content)) {
    // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees it.
    source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
  } else if (const auto* file = std::get_if<std::filesystem::path>(&entry.content)) {
    source = zip_source_file(archive, file->c_str(), 0, -1);  // -1: to the end of the file
  } else {
    const auto& part = std::get<FilePart>(entry.content);
    source = zip_source_file(archive, part.file.c_str(), part.offset, static_cast<zip_int64_t>(part.length));
  }
  if (!source) return std::unexpected(archive_error(archive, "cannot read the content of " + entry.name));
  zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    // zip_file_add takes over the source only when it succeeds, so it has to be freed here after a
    // failure.
    zip_source_free(source);
    return std::unexpected(archive_error(archive, "cannot add " + entry.name));
  }
  const zip_int32_t method = entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, entry.stored ? 0 : 6) != 0) {
    return std::unexpected(archive_error(archive, "cannot compress " + entry.name));
  }
  return {};
}

}  // namespace

Result<> write_zip_file(const std::filesystem::path& target, const std::vector<ZipWriteEntry>& entries,
                        const std::function<bool()>& cancelled) {
  // libzip writes the whole archive to a new file in the target's folder at
  // zip_close and renames it over the target; until then nothing on disk changes.
  int code = 0;
  // ZIP_TRUNCATE ignores the contents of an existing target, so the archive starts out empty.
  ZipHandle archive(zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return std::unexpected(Error::zip("cannot open " + debug_quote(target.string()) + " for writing: " + message));
  }
  for (const auto& entry : entries) {
    if (auto added = add_entry(archive.get(), entry); !added) return added;
  }
  if (cancelled) {
    // Must be registered before zip_close, which calls it while writing and gives up on a nonzero
    // result. The state is a void pointer, hence the const_cast; the callback casts it back to
    // const.
    zip_register_cancel_callback_with_state(
        archive.get(),
        [](zip_t*, void* state) { return (*static_cast<const std::function<bool()>*>(state))() ? 1 : 0; }, nullptr,
        const_cast<std::function<bool()>*>(&cancelled));
  }
  // After a failure the archive is still open, so its error text can be read and the handle then
  // discards it.
  if (zip_close(archive.get()) != 0) return std::unexpected(archive_error(archive.get(), "cannot write the archive"));
  (void)archive.release();  // closed: zip_close freed it
  return {};
}

}  // namespace quillora
