/*
 * Builds a library document from prepared sentences and puts it into the root under a free name.
 * Input is checked first, then the text goes to a temporary file, and only a finished file is
 * renamed to its final name, so a scan by suffix does not meet a half-written library there.
 * Separately, LibraryCreation uses atomics to admit one creation at a time; its Ticket marks the
 * end when destroyed.
 */
#include "domain/library/library_creation.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/files.hpp"
#include "domain/library/library_file_name.hpp"

namespace quillora {

namespace {

// More copies of one title than anyone keeps; past it the root is taken to be broken.
constexpr int kMaxNumberedNames = 10000;

CreationError cannot_write(const Error& error) {
  return {"ライブラリのフォルダーにファイルを書き込めませんでした: " + error.debug()};
}

}  // namespace

std::string sentence_id(std::size_t index, std::size_t count) {
  // The width follows the digits of the count, not of the index: with 1200 sentences index 0 gives
  // "s0001", with 5 it gives "s001".
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  std::string number = std::to_string(index + 1);
  if (number.size() < width) number.insert(0, width - number.size(), '0');
  return "s" + number;
}

Library new_library_document(std::string_view title, const std::vector<NewSentence>& sentences, bool with_clips) {
  Library library{std::string(title), "", {}};
  library.sentence_infos.reserve(sentences.size());
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    std::string id = sentence_id(i, sentences.size());
    std::optional<std::string> audio_path;
    // Has to come before the push_back below, which moves id away.
    if (with_clips) audio_path = id + ".mp3";
    library.sentence_infos.push_back({std::move(id), sentences[i].text, sentences[i].translation, audio_path});
  }
  return library;
}

CreationResult<std::string> check_new_library(std::string_view title, const std::vector<NewSentence>& sentences) {
  auto stem = library_file_stem(title);
  if (!stem) return std::unexpected(CreationError{"ファイル名にできるタイトルを入力してください。"});
  if (sentences.empty()) return std::unexpected(CreationError{"文が一つもありません。"});
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    // Text made only of spaces, tabs and line breaks counts as empty; the message numbers
    // sentences from 1.
    if (sentences[i].text.find_first_not_of(" \t\r\n") == std::string::npos) {
      return std::unexpected(CreationError{std::to_string(i + 1) + " 番目の文が空です。"});
    }
  }
  return *stem;
}

CreationResult<std::filesystem::path> place_library_file(const std::filesystem::path& temporary,
                                                         const std::filesystem::path& root, std::string_view stem,
                                                         std::string_view suffix) {
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    std::filesystem::path target = root / numbered_file_name(stem, n, suffix);
    // The rename itself finds out whether the name is free; a separate test beforehand could be
    // outdated by the time of the move. A false result means the name is taken, an error ends the
    // search.
    auto renamed = rename_without_replacing(temporary, target);
    if (!renamed) {
      ::unlink(temporary.c_str());
      return std::unexpected(cannot_write(renamed.error()));
    }
    // A name that exists, also as a dangling link or a folder, is passed over.
    if (!*renamed) continue;
    flush_directory(root);
    return target;
  }
  ::unlink(temporary.c_str());
  return std::unexpected(CreationError{"同じ名前のライブラリが多すぎます。別のタイトルにしてください。"});
}

CreationResult<std::filesystem::path> write_text_library(const std::filesystem::path& root, std::string_view title,
                                                         const std::vector<NewSentence>& sentences) {
  auto stem = check_new_library(title, sentences);
  if (!stem) return std::unexpected(stem.error());
  auto text = library_to_yaml(new_library_document(title, sentences, false));
  if (!text) return std::unexpected(CreationError{"ライブラリを書き出せませんでした: " + text.error().debug()});
  // Written in the root itself, so that the later rename stays within one directory.
  auto temporary = write_temporary_file_beside(root / numbered_file_name(*stem, 1, kYamlLibrarySuffix), *text);
  if (!temporary) return std::unexpected(cannot_write(temporary.error()));
  return place_library_file(*temporary, root, *stem, kYamlLibrarySuffix);
}

LibraryCreation::Ticket::~Ticket() {
  // A ticket that was moved from has no owner and must not end the creation its successor now
  // holds.
  if (!owner_) return;
  // Cleared before running_: the other way round, a new creation could start in between and lose a
  // cancel meant for it.
  owner_->cancelled_ = false;
  owner_->running_ = false;
}

std::optional<LibraryCreation::Ticket> LibraryCreation::start(std::size_t total) {
  bool idle = false;
  // Exchanged in one step, so of two simultaneous starts only one gets a ticket.
  if (!running_.compare_exchange_strong(idle, true)) return std::nullopt;
  // A cancel that overlapped the end of the previous creation may have left this set.
  cancelled_ = false;
  done_ = 0;
  total_ = total;
  return Ticket(this);
}

LibraryCreation::Progress LibraryCreation::progress() const { return {running_, done_, total_}; }

void LibraryCreation::cancel() {
  if (running_) cancelled_ = true;
}

}  // namespace quillora
