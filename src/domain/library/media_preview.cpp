/*
 * Decodes a short stretch of a recording into WAV bytes, asks for the recording's declared length,
 * and words the warnings about sentences that length cannot hold. Both functions that touch the
 * media go through open_media, which turns a missing or unreadable file into the learner's
 * message, and each call opens a reader of its own, so no state is kept between calls. Times are
 * in milliseconds until media_time_text turns them into text for the messages.
 */
#include "domain/library/media_preview.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "domain/library/media_library.hpp"
#include "formats/media/media_audio_reader.hpp"
#include "formats/sound/wav_file.hpp"

namespace quillora {

namespace {

CreationResult<std::unique_ptr<MediaAudioReader>> open_media(const std::filesystem::path& media) {
  std::error_code error;
  // With the error_code overload a path whose status cannot be read does not throw; it gets the
  // same message as a missing file.
  if (!std::filesystem::is_regular_file(media, error)) {
    return std::unexpected(CreationError{"音声・動画ファイルが見つかりません: " + media.string()});
  }
  auto reader = MediaAudioReader::open(media);
  if (!reader) return std::unexpected(media_open_error(reader.error()));
  return std::move(*reader);
}

// "1, 2, 5" for the sentences' numbers.
std::string numbers_text(const std::vector<std::size_t>& numbers) {
  std::string text;
  for (std::size_t n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

}  // namespace

CreationResult<std::vector<std::uint8_t>> media_span_as_wav(const std::filesystem::path& media, std::int64_t start_ms,
                                                            std::int64_t end_ms) {
  // Checked before the file is opened. An empty or reversed span would otherwise give a zero or
  // negative length, which turns huge when cast to size_t below.
  if (start_ms < 0 || end_ms <= start_ms) {
    return std::unexpected(CreationError{"再生する時間が正しくありません (" + std::to_string(start_ms) + " – " +
                                         std::to_string(end_ms) + " ms)。"});
  }
  auto reader = open_media(media);
  if (!reader) return std::unexpected(reader.error());
  if (auto sought = (*reader)->seek_to_ms(start_ms); !sought) {
    return std::unexpected(CreationError{"この音声・動画は途中から再生できません (" + sought.error().debug() + ")。"});
  }
  const std::int64_t length_ms = std::min(end_ms - start_ms, kMaxPreviewMs);
  // Multiplying before dividing keeps the fraction of a second: 1500 ms at 44100 Hz is 66150
  // samples, where dividing first would give 44100.
  const auto wanted = static_cast<std::size_t>(length_ms * (*reader)->sample_rate() / 1000);
  std::vector<float> samples;
  samples.reserve(wanted);
  bool more = true;
  while (more && samples.size() < wanted) {
    auto read = (*reader)->read(samples, wanted - samples.size());
    if (!read) return std::unexpected(CreationError{"音声を読み込めませんでした: " + read.error().debug()});
    more = *read;
  }
  // Only a span without a single sample is an error; one that runs past the end of the media is
  // returned shorter.
  if (samples.empty()) {
    return std::unexpected(
        CreationError{"音声・動画はこの時刻 (" + media_time_text(start_ms) + ")より前に終わっています。"});
  }
  // Trims whatever a read delivered beyond the amount asked for; the min keeps resize from padding
  // a short span with silence.
  samples.resize(std::min(samples.size(), wanted));
  return encode_wav(to_pcm16(samples), (*reader)->sample_rate(), 1);
}

CreationResult<std::optional<std::int64_t>> media_length_ms(const std::filesystem::path& media) {
  auto reader = open_media(media);
  if (!reader) return std::unexpected(reader.error());
  return (*reader)->duration_ms();
}

std::vector<std::string> past_media_end_warnings(const std::vector<TimedSentence>& sentences, std::int64_t length_ms) {
  std::vector<std::size_t> left_out, cut;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    // With a length of 10000 ms, a sentence starting at 10000 is left out, one from 9000 to 10001
    // is cut, and one from 9000 to 10000 gets no warning.
    if (sentences[i].start_ms >= length_ms) {
      left_out.push_back(i + 1);
    } else if (sentences[i].end_ms > length_ms) {
      cut.push_back(i + 1);
    }
  }
  std::vector<std::string> warnings;
  const std::string end = "音声・動画の終わり (" + media_time_text(length_ms) + ")";
  if (!left_out.empty()) {
    warnings.push_back(std::to_string(left_out.size()) + " 個の文 (" + numbers_text(left_out) + " 番目) は" + end +
                       "より後に始まるため、ライブラリに入りません。");
  }
  if (!cut.empty()) {
    warnings.push_back(std::to_string(cut.size()) + " 個の文 (" + numbers_text(cut) + " 番目) は" + end +
                       "で切れます。");
  }
  return warnings;
}

// Truncates to tenths and shows negative times as zero. 3725678 ms is 37256 tenths: 1 hour, 62 %
// 60 = 2 minutes, 3725 % 60 = 5 seconds and 6 tenths, so "1:02:05.6".
std::string media_time_text(std::int64_t ms) {
  const std::int64_t tenths = std::max<std::int64_t>(ms, 0) / 100;
  const auto seconds = static_cast<int>(tenths / 10 % 60), minutes = static_cast<int>(tenths / 600 % 60);
  const auto hours = static_cast<long long>(tenths / 36000);
  const auto tenth = static_cast<int>(tenths % 10);
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02d:%02d.%d", hours, minutes, seconds, tenth);
  } else {
    std::snprintf(text, sizeof text, "%d:%02d.%d", minutes, seconds, tenth);
  }
  return text;
}

}  // namespace quillora
