// Making a new library in the library root from sentences the learner
// prepared: the document's ids and layout, the file's name, and the state of
// the one creation that may run at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/library/library.hpp"

namespace quillora {

// A failure of a creation, in words the learner understands.
struct CreationError {
  std::string message;
};

template <typename T = void>
using CreationResult = std::expected<T, CreationError>;

struct NewSentence {
  std::string text;
  std::string translation;
  // The span of the recording the sentence's clip is cut from (ZIP libraries only).
  std::optional<std::int64_t> start_ms;
  std::optional<std::int64_t> end_ms;
};

// "s001", "s002", ...: three digits, more when the library has more than 999
// sentences, so that every id of one library has the same width.
std::string sentence_id(std::size_t index, std::size_t count);

// The document of the new library: the title, an empty description and the
// sentences with their ids; with clips, each sentence's audio_path is
// "<id>.mp3", without, it is absent (the synthesiser reads them).
Library new_library_document(std::string_view title, const std::vector<NewSentence>& sentences, bool with_clips);

// The checks every creation makes before it writes: a title that gives a file
// name, at least one sentence, no sentence without text. The file-name stem.
CreationResult<std::string> check_new_library(std::string_view title, const std::vector<NewSentence>& sentences);

// Moves the finished temporary file into the root under the first free name
// "<stem><suffix>", "<stem> (2)<suffix>", ...; never replaces a file. The
// temporary file is removed when that fails. Returns the new file's path.
CreationResult<std::filesystem::path> place_library_file(const std::filesystem::path& temporary,
                                                         const std::filesystem::path& root, std::string_view stem,
                                                         std::string_view suffix);

// Writes a YAML library "<stem>.quillora.yaml" into the existing root.
CreationResult<std::filesystem::path> write_text_library(const std::filesystem::path& root, std::string_view title,
                                                         const std::vector<NewSentence>& sentences);

// The one creation that may run at a time, its progress, and the learner's
// request to stop it. Shared between the creating worker and the commands
// that ask about it.
class LibraryCreation {
 public:
  struct Progress {
    bool running = false;
    std::size_t done = 0;
    std::size_t total = 0;
  };

  // Held by the creation while it runs; ends it when it goes.
  class Ticket {
   public:
    explicit Ticket(LibraryCreation* owner) : owner_(owner) {}
    ~Ticket();
    Ticket(Ticket&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    Ticket& operator=(Ticket&&) = delete;

    void set_total(std::size_t total) { owner_->total_ = total; }
    void set_done(std::size_t done) { owner_->done_ = done; }
    bool cancelled() const { return owner_->cancelled_; }

   private:
    LibraryCreation* owner_;
  };

  // The ticket of a new creation; nothing while another one runs.
  std::optional<Ticket> start(std::size_t total);
  Progress progress() const;
  // Asks the running creation to stop; nothing happens when none runs.
  void cancel();

 private:
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
};

// The learner-facing messages shared by the creation's steps.
inline constexpr std::string_view kCreationCancelled = "ライブラリの作成をキャンセルしました。";
inline constexpr std::string_view kCreationBusy = "別のライブラリを作成しています。終わるまでお待ちください。";

}  // namespace quillora
