// Making libraries in the application: the learner's text split into
// sentences, the new library written into the library root, and the progress
// and cancelling of a creation while it runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/dispatcher.hpp"
#include "domain/library/library_creation.hpp"

namespace quillora {

struct SplitTextIntoSentencesRequest {
  std::string text;
  std::optional<std::string> translations;  // one line per sentence
  static std::expected<SplitTextIntoSentencesRequest, std::string> from_json(const Json& value);
};

// {"sentences": [{"text", "translation"}, ...]}.
CommandResult<> split_text_into_sentences(const SplitTextIntoSentencesRequest& req);

struct ReadTextFileRequest {
  std::string path;
  static std::expected<ReadTextFileRequest, std::string> from_json(const Json& value);
};

// {"text", "encoding"}: a .txt file the learner picked, as UTF-8 whatever its
// encoding (see decode_text), with the name of the encoding it was read in.
CommandResult<> read_text_file(const ReadTextFileRequest& req);

struct ReadSubtitlesRequest {
  std::string subtitle_path;
  std::optional<std::string> translation_path;
  // The recording, once chosen: the sentences it is too short for are warned of.
  std::optional<std::string> media_path;
  static std::expected<ReadSubtitlesRequest, std::string> from_json(const Json& value);
};

// {"sentences": [{"text", "translation", "start_ms", "end_ms"}, ...], "warnings": [text, ...]}.
CommandResult<> read_subtitles(const ReadSubtitlesRequest& req);

struct CreateLibraryRequest {
  std::string title;
  std::vector<NewSentence> sentences;  // "start_ms" and "end_ms" may be absent without media
  std::optional<std::string> media_path;
  static std::expected<CreateLibraryRequest, std::string> from_json(const Json& value);
};

// Writes the new library into the library root of the settings file and
// answers {"path"} once it is in place, the path as load_library_files
// reports it. One creation at a time: a second is refused while one runs.
CommandResult<> create_library(AppHandle& handle, LibraryCreation& creation, const CreateLibraryRequest& req);

// {"running", "done", "total"}: the creation that runs, or the last one's figures.
CommandResult<> library_creation_progress(LibraryCreation& creation);

// Asks the running creation to stop (it then fails, leaving nothing behind); {}.
CommandResult<> cancel_library_creation(LibraryCreation& creation);

}  // namespace quillora
