/*
 * Scans the library root for YAML and ZIP libraries and returns those that load along with a
 * warning for each one that does not. Each kind goes through its own pass: list the directory,
 * pick candidates by suffix, load them in parallel, and append the outcomes to one ScanResult. A
 * final sort merges the two passes by file name. A bad file costs only a warning, whereas a root
 * that cannot be created or listed fails the whole scan.
 */
#include "domain/library/library_scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <optional>
#include <thread>
#include <variant>

#include "base/standard_error.hpp"
#include "base/utf8.hpp"
#include "domain/library/library_zip.hpp"

namespace quillora {

namespace {

// Runs work(i) for every i below count on one worker per logical processor
// (never more workers than items) and returns when all are done.
template <typename Work>
void for_each_in_parallel(std::size_t count, const Work& work) {
  // hardware_concurrency may return 0 when the number is unknown, hence the max; with a count of 0
  // no thread is started.
  std::size_t workers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    // The atomic increment hands each index to exactly one worker, and a slow file holds up only
    // the worker that took it.
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  // The jthreads join in the pool's destructor, which is how the function waits. The pool must
  // stay declared after next and run, so that it is destroyed first and no worker outlives what it
  // refers to.
  std::vector<std::jthread> pool;
  pool.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) pool.emplace_back(run);
}

// Regular files (symbolic links not followed) directly in the listing whose
// full path is UTF-8 and ends with the suffix, sorted by file name bytes.
std::vector<std::filesystem::path> collect_candidates(std::filesystem::directory_iterator listing,
                                                      std::string_view suffix) {
  std::vector<std::filesystem::path> candidates;
  std::error_code ec;
  // When increment fails, the loop ends and the files found so far are kept.
  for (auto it = std::filesystem::begin(listing); it != std::filesystem::end(listing); it.increment(ec)) {
    if (ec) break;
    std::error_code status_error;
    // Judged per entry: a file that vanished or cannot be examined is skipped without ending the
    // scan.
    auto status = it->symlink_status(status_error);
    if (status_error || !std::filesystem::is_regular_file(status)) continue;
    const std::string& path = it->path().native();
    if (!path.ends_with(suffix) || !is_valid_utf8(path)) continue;
    candidates.push_back(it->path());
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
  return candidates;
}

LibraryWithMeta with_meta(Library library, const std::filesystem::path& path, LibraryFileType type) {
  return {std::move(library), path.string(), path.filename().string(), type};
}

LoadOutcome load_yaml(const std::filesystem::path& path) {
  auto library = read_library_file(path);
  if (!library) return FileWarning{path, warning_message(path, library.error())};
  return with_meta(std::move(*library), path, LibraryFileType::File);
}

LoadOutcome load_zip(const std::filesystem::path& path) {
  LibraryZip zip(path);
  auto library = zip.get_library();
  if (!library) {
    FileWarning warning{path, warning_message(path, library.error())};
    write_to_stderr(warning.message);
    return warning;
  }
  return with_meta(std::move(*library), path, LibraryFileType::Zip);
}

bool by_file_name(std::string_view a, std::string_view b) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
  auto name = [](std::string_view p) { return p.substr(p.rfind('/') + 1); };
  return name(a) < name(b);
}

}  // namespace

std::string_view to_string(LibraryFileType type) { return type == LibraryFileType::Zip ? "zip" : "file"; }

Json LibraryWithMeta::to_json() const {
  Json out = Json::object();
  out["library"] = library.to_json();
  out["path"] = path;
  out["relative_path"] = relative_path;
  out["filetype"] = to_string(filetype);
  return out;
}

void load_all(const std::vector<std::filesystem::path>& candidates, LibraryLoader load, ScanResult& into) {
  // One slot per candidate, sized beforehand: workers write to different elements and need no
  // lock, and the results keep the candidates' order whichever thread finishes first.
  std::vector<std::optional<LoadOutcome>> outcomes(candidates.size());
  for_each_in_parallel(candidates.size(), [&](std::size_t i) {
    // An exception must not leave the worker thread, where it would end the
    // process: it becomes this file's warning.
    try {
      outcomes[i] = load(candidates[i]);
    } catch (const std::exception& e) {
      outcomes[i] = FileWarning{candidates[i], warning_message(candidates[i], Error::generic(e.what()))};
    }
  });
  // Runs after the workers have joined. Dereferencing is valid because each slot was filled, by
  // the loader or by the catch.
  for (auto& outcome : outcomes) {
    if (auto* library = std::get_if<LibraryWithMeta>(&*outcome)) {
      into.libraries.push_back(std::move(*library));
    } else {
      into.warnings.push_back(std::get<FileWarning>(std::move(*outcome)));
    }
  }
}

std::string warning_message(const std::filesystem::path& path, const Error& error) {
  return "warning " + debug_quote(path.native()) + ": " + error.debug();
}

Result<std::filesystem::directory_iterator> LibraryRootPath::read_library_file_dir() const {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory serves as the root.
  if (::stat(root_.c_str(), &st) != 0) {
    std::error_code ec;
    std::filesystem::create_directories(root_, ec);
    if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
    // The sample is written only on this path, where stat had failed; an existing but empty root
    // stays empty.
    if (auto written = write_sample_library(root_); !written) return std::unexpected(written.error());
    // Fills st again, since the failed call above left nothing for the directory test below to
    // use.
    if (::stat(root_.c_str(), &st) != 0) return std::unexpected(Error::io_from_errno(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    write_to_stderr("library_path is not a directory: " + debug_quote(root_.native()) + "\n");
    return std::unexpected(Error::io_custom("Other", "library_path is not a directory"));
  }
  std::error_code ec;
  std::filesystem::directory_iterator listing(root_, ec);
  if (ec) return std::unexpected(Error::io_from_errno(ec.value()));
  return listing;
}

Result<ScanResult> LibraryRootPath::find_data_files_with_warnings() const {
  ScanResult result;
  auto yaml_listing = read_library_file_dir();
  if (!yaml_listing) return std::unexpected(yaml_listing.error());
  load_all(collect_candidates(std::move(*yaml_listing), kYamlLibrarySuffix), &load_yaml, result);

  // Listed afresh because a directory_iterator can be walked only once; a file added between the
  // two listings may therefore show up in this one.
  auto zip_listing = read_library_file_dir();
  if (!zip_listing) return std::unexpected(zip_listing.error());
  load_all(collect_candidates(std::move(*zip_listing), kZipLibrarySuffix), &load_zip, result);

  // Each pass arrives sorted, but all YAML results precede the ZIP ones: b.quillora.yaml and
  // a.quillora.zip change places here. Loaded libraries and warnings are ordered separately by the
  // same rule.
  std::stable_sort(result.libraries.begin(), result.libraries.end(),
                   [](const auto& a, const auto& b) { return by_file_name(a.path, b.path); });
  std::stable_sort(result.warnings.begin(), result.warnings.end(),
                   [](const auto& a, const auto& b) { return by_file_name(a.path.native(), b.path.native()); });
  return result;
}

}  // namespace quillora
