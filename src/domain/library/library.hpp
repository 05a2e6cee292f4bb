// The library document: a title, a description and the sentences to practise,
// read from YAML and sent to the interface as JSON.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"

namespace quillora {

struct SentenceInfo {
  std::optional<std::string> id;
  std::string text;
  std::string translation;
  // Only the interface reads it: a present empty text marks a sentence without a recording.
  std::optional<std::string> audio_path;

  bool operator==(const SentenceInfo&) const = default;
  // {"id", "text", "translation", "audio_path"}, absent values as null.
  Json to_json() const;
};

struct Library {
  std::string title;
  std::string description;
  std::vector<SentenceInfo> sentence_infos;

  bool operator==(const Library&) const = default;
  // {"title", "description", "sentence_infos"}.
  Json to_json() const;
};

// The name of the document inside a ZIP library, and the file-name suffixes of libraries.
inline constexpr std::string_view kLibraryDocumentEntry = "quillora.yaml";
inline constexpr std::string_view kYamlLibrarySuffix = ".quillora.yaml";
inline constexpr std::string_view kZipLibrarySuffix = ".quillora.zip";
inline constexpr std::string_view kSampleLibraryFileName = "example.quillora.yaml";

// Reads a library document (UTF-8 text, one YAML document whose top level is a
// mapping). Scalars are taken as written; unknown keys are ignored; a missing
// or repeated key, or a value of the wrong shape, is a Yaml error.
Result<Library> parse_library(std::string_view text);

// Reads the file whole; a file that is not UTF-8 is an Io error.
Result<Library> read_library_file(const std::filesystem::path& path);

// YAML text for the library, block style, keys in declaration order, every
// sentence with all four keys (absent values written as null). parse_library
// reads it back to an equal Library.
Result<std::string> library_to_yaml(const Library& library);

// The built-in sample library as the program carries it.
std::string_view sample_library_text();

// Writes the sample library into the existing directory `dir` as
// "example.quillora.yaml", replacing a file of that name.
Result<> write_sample_library(const std::filesystem::path& dir);

}  // namespace quillora
