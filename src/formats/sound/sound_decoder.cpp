/*
 * Lets libsndfile read encoded bytes from memory through callbacks and plays the result as float
 * frames. decode_clip builds a SndfileClip, opens it and gives it out only if its format is
 * accepted; decoding then happens as read is called. The callbacks hold a pointer to the
 * MemoryFile inside the clip, so the clip is put on the heap before it is opened and only its
 * owning pointer moves afterwards.
 */
#include "formats/sound/sound_decoder.hpp"

#include <sndfile.h>

#include <cstring>
#include <span>
#include <string>

#include "base/handle.hpp"

namespace quillora {

namespace {

using sndfile_handle = handle<SNDFILE*, sf_close>;

// Read-only virtual file over the clip's bytes.
struct MemoryFile {
  // Keeps the storage alive that `bytes` merely views.
  std::shared_ptr<const std::vector<std::uint8_t>> shared;
  std::span<const std::uint8_t> bytes;
  sf_count_t position = 0;

  static sf_count_t length(void* self) { return static_cast<sf_count_t>(as(self).bytes.size()); }
  // A target outside the data is refused and leaves the position as it was; the size itself is
  // allowed, as the end of the file. From SEEK_END, -128 in 1000 bytes leads to 872.
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    MemoryFile& file = as(self);
    sf_count_t size = static_cast<sf_count_t>(file.bytes.size());
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : size;
    sf_count_t target = base + offset;
    if (target < 0 || target > size) return -1;
    file.position = target;
    return target;
  }
  static sf_count_t read(void* out, sf_count_t count, void* self) {
    MemoryFile& file = as(self);
    // At position 990 of 1000 a request for 64 bytes gets 10, and the next one gets 0.
    sf_count_t available = static_cast<sf_count_t>(file.bytes.size()) - file.position;
    if (count > available) count = available;
    if (count <= 0) return 0;
    std::memcpy(out, file.bytes.data() + file.position, static_cast<std::size_t>(count));
    file.position += count;
    return count;
  }
  // Fills the slot in the callback table; the file is opened with SFM_READ only.
  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t tell(void* self) { return as(self).position; }

  static MemoryFile& as(void* self) { return *static_cast<MemoryFile*>(self); }
};

// Only the formats the application promises; libsndfile knows many more.
bool is_accepted_format(int format) {
  int major = format & SF_FORMAT_TYPEMASK;
  // The container alone does not settle the codec: WAV can hold compressed audio and Ogg can hold
  // Opus, so the subtype is checked too.
  int minor = format & SF_FORMAT_SUBMASK;
  switch (major) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
      return minor == SF_FORMAT_PCM_U8 || minor == SF_FORMAT_PCM_16 || minor == SF_FORMAT_PCM_24 ||
             minor == SF_FORMAT_PCM_32 || minor == SF_FORMAT_FLOAT || minor == SF_FORMAT_DOUBLE;
    case SF_FORMAT_FLAC:
      return true;
    case SF_FORMAT_OGG:
      return minor == SF_FORMAT_VORBIS;
    case SF_FORMAT_MPEG:
      return minor == SF_FORMAT_MPEG_LAYER_III;
    default:
      return false;
  }
}

class SndfileClip final : public AudioClip {
 public:
  explicit SndfileClip(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    // The view must be taken before the pointer is moved from; the move hands over ownership and
    // leaves the bytes where they are.
    file_.bytes = *bytes;
    file_.shared = std::move(bytes);
  }

  // Opens the decoder on the bytes; the object must stay where it is from now on.
  Result<> open() {
    SF_INFO info{};
    SNDFILE* opened = sf_open_virtual(&io_, SFM_READ, &info, &file_);
    if (!opened)
      return std::unexpected(Error::generic(std::string("unrecognised audio data: ") + sf_strerror(nullptr)));
    // Owned by the handle before the checks below, so that a refused file is not left open on the
    // early return.
    sndfile_.reset(opened);
    if (!is_accepted_format(info.format) || info.channels <= 0 || info.samplerate <= 0) {
      return std::unexpected(Error::generic("audio data is not WAV (PCM), FLAC, Ogg Vorbis or MP3"));
    }
    channels_ = info.channels;
    sample_rate_ = info.samplerate;
    return {};
  }

  int channels() const override { return channels_; }
  int sample_rate() const override { return sample_rate_; }
  // Keeps asking until the request is filled, since a short result would tell the caller that the
  // clip is over. Once ended_ is set, later calls return 0 without going back to the decoder.
  std::size_t read(float* out, std::size_t frames) override {
    std::size_t done = 0;
    while (!ended_ && done < frames) {
      sf_count_t got = sf_readf_float(sndfile_.get(), out + done * static_cast<std::size_t>(channels_),
                                      static_cast<sf_count_t>(frames - done));
      // Nothing more: the end, or a decoding error, which ends the clip too.
      if (got <= 0)
        ended_ = true;
      else
        done += static_cast<std::size_t>(got);
    }
    return done;
  }

 private:
  // Members are destroyed in reverse order, so sndfile_ must stay declared after file_ and io_:
  // closing it may still use both.
  MemoryFile file_;
  SF_VIRTUAL_IO io_{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
  sndfile_handle sndfile_;
  int channels_ = 0;
  int sample_rate_ = 0;
  bool ended_ = false;
};

}  // namespace

Result<std::unique_ptr<AudioClip>> decode_clip(std::vector<std::uint8_t> bytes) {
  return decode_clip(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
}

Result<std::unique_ptr<AudioClip>> decode_clip(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  // libsndfile recognises the format from the content (RIFF, fLaC, OggS, MPEG
  // frames or ID3); the four formats have distinct signatures, so the first
  // that accepts the data is the only one that can.
  auto clip = std::make_unique<SndfileClip>(std::move(bytes));
  if (auto opened = clip->open(); !opened) return std::unexpected(opened.error());
  return std::unique_ptr<AudioClip>(std::move(clip));
}

}  // namespace quillora
