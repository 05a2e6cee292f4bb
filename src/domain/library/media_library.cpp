#include "domain/library/media_library.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>

#include "base/standard_error.hpp"
#include "base/unique_fd.hpp"
#include "domain/library/library_file_name.hpp"
#include "formats/media/media_audio_reader.hpp"
#include "formats/media/mp3_encoder.hpp"
#include "formats/sound/quiet_point.hpp"
#include "formats/zip/zip_writer.hpp"

namespace quillora {

namespace {

CreationError cannot_write(const Error& error) {
  return {"ライブラリのフォルダーにファイルを書き込めませんでした: " + error.debug()};
}

CreationError cancelled() { return {std::string(kCreationCancelled)}; }

// Longer than any programme; times past it are taken as wrong rather than decoded towards.
constexpr std::int64_t kMaxMediaMs = 100ll * 3600 * 1000;

// A file of the creation's own in the root, removed when it goes.
class ScratchFile {
 public:
  static Result<ScratchFile> create(const std::filesystem::path& dir) {
    std::string pattern = (dir / ".quillora-clips-XXXXXX").string();
    UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) return std::unexpected(Error::io_from_errno(errno));
    return ScratchFile(std::move(fd), pattern);
  }
  ScratchFile(ScratchFile&& other) noexcept
      : fd_(std::move(other.fd_)), path_(std::exchange(other.path_, {})), size_(other.size_) {}
  ScratchFile& operator=(ScratchFile&&) = delete;
  ~ScratchFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const { return path_; }
  std::uint64_t size() const { return size_; }

  Result<> append(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = ::write(fd_.get(), bytes.data() + written, bytes.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(Error::io_from_errno(errno));
      }
      written += static_cast<std::size_t>(n);
    }
    size_ += bytes.size();
    return {};
  }

 private:
  ScratchFile(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  UniqueFd fd_;
  std::filesystem::path path_;
  std::uint64_t size_ = 0;
};

// Removes the file at a path when it goes, unless kept.
class RemovedUnlessKept {
 public:
  explicit RemovedUnlessKept(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemovedUnlessKept() {
    if (!kept_) ::unlink(path_.c_str());
  }
  RemovedUnlessKept(const RemovedUnlessKept&) = delete;
  RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace

CreationError media_open_error(const MediaAudioReader::OpenError& error) {
  switch (error.failure) {
    case MediaAudioReader::OpenFailure::NotMedia:
      return {"このファイルは読み込める音声・動画ではありません (" + error.details + ")。"};
    case MediaAudioReader::OpenFailure::NoAudio:
      return {"この音声・動画には音声がありません。"};
    case MediaAudioReader::OpenFailure::NoDecoder:
      break;
    case MediaAudioReader::OpenFailure::NoCodecs:
      return {"音声・動画を読む部品を読み込めません。インストールをやり直してください (" + error.details + ")。"};
  }
  return {"この音声・動画の音声の形式には対応していません (" + error.details + ")。"};
}

namespace {

// The decoded audio from `origin` (an absolute sample index) on; what no
// later clip needs is dropped, so only about one sentence is held at a time.
class AudioWindow {
 public:
  explicit AudioWindow(MediaAudioReader& reader) : reader_(reader) {}

  // Decodes until the window reaches `until` or the stream ends; checks the
  // learner's cancel between chunks.
  CreationResult<> fill_to(std::size_t until, const LibraryCreation::Ticket& ticket) {
    const std::size_t chunk = static_cast<std::size_t>(reader_.sample_rate()) / 4;
    while (!ended_ && end() < until) {
      if (ticket.cancelled()) return std::unexpected(cancelled());
      auto more = reader_.read(samples_, chunk);
      if (!more) return std::unexpected(CreationError{"音声を読み込めませんでした: " + more.error().debug()});
      ended_ = !*more;
      // A long stretch without sentences passes through without being kept.
      drop_before(keep_from_);
    }
    return {};
  }
  // No later clip reaches before `at`.
  void drop_before(std::size_t at) {
    keep_from_ = std::max(keep_from_, at);
    if (keep_from_ <= origin_) return;
    std::size_t n = std::min(keep_from_ - origin_, samples_.size());
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(n));
    origin_ += n;
  }
  std::size_t origin() const { return origin_; }
  std::size_t end() const { return origin_ + samples_.size(); }
  bool ended() const { return ended_; }
  std::span<const float> samples() const { return samples_; }

 private:
  MediaAudioReader& reader_;
  std::vector<float> samples_;
  std::size_t origin_ = 0;
  std::size_t keep_from_ = 0;
  bool ended_ = false;
};

struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

}  // namespace

CreationResult<std::filesystem::path> write_media_library(const std::filesystem::path& root, std::string_view title,
                                                          const std::vector<NewSentence>& sentences,
                                                          const std::filesystem::path& media,
                                                          LibraryCreation::Ticket& ticket) {
  auto stem = check_new_library(title, sentences);
  if (!stem) return std::unexpected(stem.error());
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    const NewSentence& s = sentences[i];
    if (!s.start_ms || !s.end_ms || *s.start_ms < 0 || *s.end_ms < *s.start_ms || *s.end_ms > kMaxMediaMs) {
      return std::unexpected(CreationError{std::to_string(i + 1) + " 番目の文の時刻が正しくありません。"});
    }
  }
  auto reader = MediaAudioReader::open(media);
  if (!reader) return std::unexpected(media_open_error(reader.error()));
  const std::int64_t rate = (*reader)->sample_rate();
  auto at_ms = [rate](std::int64_t ms) { return static_cast<std::size_t>(ms * rate / 1000); };
  const std::size_t search = at_ms(kCutSearchMs), window = at_ms(kCutWindowMs);

  // Clips are cut in the order of their times, whatever the sentences' order.
  std::vector<std::size_t> order(sentences.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return *sentences[a].start_ms < *sentences[b].start_ms; });

  auto scratch = ScratchFile::create(root);
  if (!scratch) return std::unexpected(cannot_write(scratch.error()));
  std::vector<std::optional<FilePart>> clips(sentences.size());
  AudioWindow audio(**reader);
  std::size_t done = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const NewSentence& s = sentences[order[k]];
    const Span span{at_ms(*s.start_ms), at_ms(*s.end_ms)};
    const std::size_t previous_end = k > 0 ? at_ms(*sentences[order[k - 1]].end_ms) : 0;
    const std::size_t next_start = k + 1 < order.size() ? at_ms(*sentences[order[k + 1]].start_ms) : SIZE_MAX;
    // The clip's edges are searched before the start (never before the
    // previous sentence's end) and after the end (never past the next start).
    std::size_t search_from = span.start >= search ? span.start - search : 0;
    search_from = std::min(std::max(search_from, previous_end), span.start);
    std::size_t search_to = span.end + search;
    search_to = std::max(std::min(search_to, next_start), span.end);

    if (auto filled = audio.fill_to(search_to, ticket); !filled) return std::unexpected(filled.error());
    if (audio.ended() && span.start >= audio.end()) {
      write_to_stderr("sentence " + std::to_string(order[k] + 1) + " starts after the media ends; left out\n");
    } else {
      auto local = [&](std::size_t absolute) {
        return std::clamp(absolute, audio.origin(), audio.end()) - audio.origin();
      };
      const std::size_t cut_start = quietest_point(audio.samples(), local(search_from), local(span.start), window);
      const std::size_t cut_end = std::max(
          quietest_point(audio.samples(), local(span.end), local(search_to), window, QuietTie::Latest), cut_start);
      auto mp3 = encode_mp3(audio.samples().subspan(cut_start, cut_end - cut_start), static_cast<int>(rate));
      if (!mp3) return std::unexpected(CreationError{"音声を MP3 にできませんでした: " + mp3.error().debug()});
      const std::uint64_t offset = scratch->size();
      if (auto appended = scratch->append(*mp3); !appended) return std::unexpected(cannot_write(appended.error()));
      clips[order[k]] = FilePart{scratch->path(), offset, mp3->size()};
    }
    // What the next clip can reach back to stays; the rest goes.
    if (k + 1 < order.size()) {
      const std::size_t next = at_ms(*sentences[order[k + 1]].start_ms);
      audio.drop_before(next >= search ? next - search : 0);
    }
    ticket.set_done(++done);
  }

  // The document lists the sentences that got a clip, in the learner's order.
  std::vector<NewSentence> kept;
  std::vector<FilePart> kept_clips;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    if (!clips[i]) continue;
    kept.push_back(sentences[i]);
    kept_clips.push_back(*clips[i]);
  }
  if (kept.empty()) return std::unexpected(CreationError{"どの文も音声・動画の長さの中にありません。"});
  Library library = new_library_document(title, kept, true);
  auto document = library_to_yaml(library);
  if (!document) return std::unexpected(CreationError{"ライブラリを書き出せませんでした: " + document.error().debug()});
  std::vector<ZipWriteEntry> entries;
  entries.push_back({std::string(kLibraryDocumentEntry), std::move(*document), true});
  for (std::size_t i = 0; i < kept.size(); ++i) {
    entries.push_back({*library.sentence_infos[i].audio_path, kept_clips[i], true});
  }
  if (ticket.cancelled()) return std::unexpected(cancelled());

  // libzip writes beside this name (unique while the scratch file is there)
  // and renames onto it; from there the finished archive moves to its free name.
  std::filesystem::path temporary = scratch->path();
  temporary += ".zip";
  RemovedUnlessKept written_archive(temporary);
  auto zipped = write_zip_file(temporary, entries, [&ticket] { return ticket.cancelled(); });
  if (!zipped) {
    if (ticket.cancelled()) return std::unexpected(cancelled());
    return std::unexpected(cannot_write(zipped.error()));
  }
  written_archive.keep();  // moved into place, or removed, by place_library_file
  return place_library_file(temporary, root, *stem, kZipLibrarySuffix);
}

}  // namespace quillora
