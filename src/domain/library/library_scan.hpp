// Discovery and loading of the libraries kept directly in the library root:
// every "*.quillora.yaml" and "*.quillora.zip" regular file, parsed in
// parallel; a file that cannot be read becomes a warning, never a failed scan.
#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "domain/library/library.hpp"

namespace quillora {

enum class LibraryFileType { File, Zip };

std::string_view to_string(LibraryFileType type);

struct LibraryWithMeta {
  Library library;
  std::string path;           // the root as configured joined with the file name
  std::string relative_path;  // the file name alone
  LibraryFileType filetype = LibraryFileType::File;

  // {"library", "path", "relative_path", "filetype"}.
  Json to_json() const;
};

struct FileWarning {
  std::filesystem::path path;
  std::string message;  // "warning " + quoted path + ": " + debug text of the error
};

// "warning \"<path>\": <debug text of error>".
std::string warning_message(const std::filesystem::path& path, const Error& error);

struct ScanResult {
  std::vector<LibraryWithMeta> libraries;  // sorted by file name bytes
  std::vector<FileWarning> warnings;       // sorted by file name bytes
};

// What loading one candidate file gives: its library, or why not.
using LoadOutcome = std::variant<LibraryWithMeta, FileWarning>;
using LibraryLoader = LoadOutcome (*)(const std::filesystem::path&);

// Loads the candidates on a pool of one worker per logical processor and
// adds the outcomes to `into` in the candidates' order. A loader that throws
// gives that file a warning; the exception never leaves its worker.
void load_all(const std::vector<std::filesystem::path>& candidates, LibraryLoader load, ScanResult& into);

class LibraryFileRepository {
 public:
  virtual ~LibraryFileRepository() = default;
  virtual Result<ScanResult> find_data_files_with_warnings() const = 0;
};

class LibraryRootPath final : public LibraryFileRepository {
 public:
  explicit LibraryRootPath(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // Makes sure the root exists (creating a missing root with the sample
  // library in it) and opens it for listing. A root that is not a directory
  // is reported on standard error and returned as an Io error.
  Result<std::filesystem::directory_iterator> read_library_file_dir() const;

  // Lists the root once per file kind and loads the candidates on a pool of
  // one worker per logical processor.
  Result<ScanResult> find_data_files_with_warnings() const override;

 private:
  std::filesystem::path root_;
};

}  // namespace quillora
