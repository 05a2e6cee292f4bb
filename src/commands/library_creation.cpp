/*
 * Turns the page's JSON requests into new libraries: text or subtitles are split into sentence
 * lists to answer with, and a finished list is checked and written under the library root. Each
 * request is parsed by a RecordReader, whose error is looked at after its fields have been read
 * and before they are used. create_library holds a ticket from the LibraryCreation it is given,
 * and the progress and cancel commands work through that same object. Failures come back as a
 * CommandError, with messages worded for the learner.
 */
#include "commands/library_creation.hpp"

#include "base/files.hpp"
#include "domain/library/library_scan.hpp"
#include "domain/library/media_library.hpp"
#include "domain/library/media_preview.hpp"
#include "domain/library/subtitle_sentences.hpp"
#include "domain/library/text_sentences.hpp"
#include "domain/settings/config.hpp"
#include "formats/text/text_encoding.hpp"

namespace quillora {

namespace {

// A text to practise from is far smaller; a larger file is not one.
constexpr std::uint64_t kMaxTextFileBytes = 16ull << 20;

// Gives NewSentence a from_json, which NewSentenceList below calls for each item. A missing
// translation becomes an empty text, so it cannot be told from one sent as "".
struct NewSentenceRecord {
  NewSentence sentence;
  static std::expected<NewSentenceRecord, std::string> from_json(const Json& value) {
    RecordReader reader(value, "struct NewSentence");
    NewSentence s;
    s.text = reader.required<std::string>("text");
    s.translation = reader.optional<std::string>("translation").value_or("");
    // The times get no default: an absent start_ms stays absent and is not mistaken for 0, the
    // very beginning of a recording.
    s.start_ms = reader.optional<std::int64_t>("start_ms");
    s.end_ms = reader.optional<std::int64_t>("end_ms");
    // required hands back a plain value even when the field is bad, so s must not be used before
    // the reader has been asked.
    if (auto err = reader.error()) return std::unexpected(*err);
    return NewSentenceRecord{std::move(s)};
  }
};

// Lets the reader take a whole array as one field, as CreateLibraryRequest does with "sentences".
struct NewSentenceList {
  std::vector<NewSentence> sentences;
  static std::expected<NewSentenceList, std::string> from_json(const Json& value) {
    // The value is an array and not an object with fields, so its kind is tested here without a
    // RecordReader.
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    NewSentenceList list;
    list.sentences.reserve(value.size());
    for (const Json& item : value) {
      auto record = NewSentenceRecord::from_json(item);
      // One bad item refuses the whole list; a shortened list is never returned.
      if (!record) return std::unexpected(record.error());
      list.sentences.push_back(std::move(record->sentence));
    }
    return list;
  }
};

CommandError learner_error(const CreationError& error) { return CommandError::generic(error.message); }

// The library root of the settings file, as load_library_files reads it, made
// sure to exist the way the scan makes it.
CommandResult<std::filesystem::path> library_root(AppHandle& handle) {
  // The settings come from the file on each call, not from the shared CommandEnvConfig that play
  // locks, so the root is the one on disk at this moment.
  auto dir = handle.app_config_dir();
  if (!dir) return std::unexpected(CommandError::shell(dir.error()));
  ConfigImpl config = ConfigImpl::read_from_file_or_default(settings_file_in(*dir));
  LibraryRootPath root(config.library_root_path());
  // The listing itself is dropped. The call is made for its effect on the folder and to fail here,
  // before a library is written, when the root cannot be opened.
  if (auto listing = root.read_library_file_dir(); !listing) {
    return std::unexpected(
        CommandError::generic("ライブラリのフォルダーを開けませんでした: " + listing.error().debug()));
  }
  return root.root();
}

}  // namespace

std::expected<SplitTextIntoSentencesRequest, std::string> SplitTextIntoSentencesRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct SplitTextIntoSentencesRequest");
  auto text = reader.required<std::string>("text");
  auto translations = reader.optional<std::string>("translations");
  if (auto err = reader.error()) return std::unexpected(*err);
  return SplitTextIntoSentencesRequest{std::move(text), std::move(translations)};
}

CommandResult<> split_text_into_sentences(const SplitTextIntoSentencesRequest& req) {
  Json sentences = Json::array();
  // The loop variable is a plain reference so that the texts can be moved out of the list, which
  // is not needed afterwards.
  for (TextSentence& s : sentences_from_text(req.text, req.translations)) {
    Json item = Json::object();
    item["text"] = std::move(s.text);
    item["translation"] = std::move(s.translation);
    sentences.push_back(std::move(item));
  }
  Json out = Json::object();
  out["sentences"] = std::move(sentences);
  return out;
}

std::expected<ReadTextFileRequest, std::string> ReadTextFileRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct ReadTextFileRequest");
  auto path = reader.required<std::string>("path");
  if (auto err = reader.error()) return std::unexpected(*err);
  return ReadTextFileRequest{std::move(path)};
}

CommandResult<> read_text_file(const ReadTextFileRequest& req) {
  // The limit is 16 << 20 = 16,777,216 bytes and goes into the read itself, ahead of the decoding.
  auto bytes = read_whole_file(req.path, kMaxTextFileBytes);
  if (!bytes) return std::unexpected(CommandError::generic("ファイルを読めませんでした: " + bytes.error().debug()));
  auto text = decode_text(*bytes);
  // An empty result from decode_text is taken to mean that the bytes are not text, and no other
  // decoding is tried.
  if (!text) return std::unexpected(CommandError::generic("このファイルはテキストのファイルではありません。"));
  Json out = Json::object();
  out["text"] = std::move(text->text);
  out["encoding"] = std::move(text->encoding);
  return out;
}

std::expected<ReadSubtitlesRequest, std::string> ReadSubtitlesRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct ReadSubtitlesRequest");
  auto subtitle_path = reader.required<std::string>("subtitle_path");
  auto translation_path = reader.optional<std::string>("translation_path");
  auto media_path = reader.optional<std::string>("media_path");
  if (auto err = reader.error()) return std::unexpected(*err);
  return ReadSubtitlesRequest{std::move(subtitle_path), std::move(translation_path), std::move(media_path)};
}

CommandResult<> read_subtitles(const ReadSubtitlesRequest& req) {
  std::optional<std::filesystem::path> translations;
  if (req.translation_path) translations = *req.translation_path;
  auto read = read_subtitle_sentences(req.subtitle_path, translations);
  if (!read) return std::unexpected(learner_error(read.error()));
  // With the recording chosen, the sentences its length leaves out or cuts
  // are named before the creation, where the learner can still act on them.
  if (req.media_path) {
    // Two layers come back: an error when the length could not be asked for, and an optional that
    // may be empty even on success. The first ends the command, the second only skips the
    // warnings.
    auto length = media_length_ms(*req.media_path);
    if (!length) return std::unexpected(learner_error(length.error()));
    if (*length) {
      // This has to come before the loop below, which moves the texts out of read->sentences. The
      // new warnings go after those the subtitle reader gave.
      for (std::string& line : past_media_end_warnings(read->sentences, **length)) {
        read->warnings.push_back(std::move(line));
      }
    }
  }
  Json sentences = Json::array();
  for (TimedSentence& s : read->sentences) {
    Json item = Json::object();
    item["text"] = std::move(s.text);
    item["translation"] = std::move(s.translation);
    item["start_ms"] = s.start_ms;
    item["end_ms"] = s.end_ms;
    sentences.push_back(std::move(item));
  }
  Json out = Json::object();
  out["sentences"] = std::move(sentences);
  out["warnings"] = read->warnings;
  return out;
}

std::expected<CreateLibraryRequest, std::string> CreateLibraryRequest::from_json(const Json& value) {
  RecordReader reader(value, "struct CreateLibraryRequest");
  auto title = reader.required<std::string>("title");
  auto sentences = reader.required<NewSentenceList>("sentences");
  auto media_path = reader.optional<std::string>("media_path");
  if (auto err = reader.error()) return std::unexpected(*err);
  return CreateLibraryRequest{std::move(title), std::move(sentences.sentences), std::move(media_path)};
}

CommandResult<> create_library(AppHandle& handle, LibraryCreation& creation, const CreateLibraryRequest& req) {
  // Taken before any other work, so a second request is refused before it checks its input or
  // touches the root. The ticket is a local, so every return below gives it up.
  auto ticket = creation.start(req.sentences.size());
  if (!ticket) return std::unexpected(CommandError::generic(std::string(kCreationBusy)));
  // Checked before library_root, which may create the folder: a refused title or sentence list
  // leaves the disk as it was.
  if (auto checked = check_new_library(req.title, req.sentences); !checked) {
    return std::unexpected(learner_error(checked.error()));
  }
  auto root = library_root(handle);
  if (!root) return std::unexpected(root.error());

  CreationResult<std::filesystem::path> written;
  if (req.media_path) {
    written = write_media_library(*root, req.title, req.sentences, *req.media_path, *ticket);
  } else {
    // The text writer is given no ticket and so reports nothing on its way. With 40 sentences,
    // done is set to 40 in one step after it returns, while the media writer receives the ticket
    // itself.
    written = write_text_library(*root, req.title, req.sentences);
    ticket->set_done(req.sentences.size());
  }
  if (!written) return std::unexpected(learner_error(written.error()));
  Json out = Json::object();
  out["path"] = written->string();
  return out;
}

CommandResult<> library_creation_progress(LibraryCreation& creation) {
  LibraryCreation::Progress progress = creation.progress();
  Json out = Json::object();
  out["running"] = progress.running;
  out["done"] = progress.done;
  out["total"] = progress.total;
  return out;
}

CommandResult<> cancel_library_creation(LibraryCreation& creation) {
  // The empty answer says only that the request was passed on. How the creation ended is told by
  // the answer of create_library.
  creation.cancel();
  return Json::object();
}

}  // namespace quillora
