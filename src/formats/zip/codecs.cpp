/*
 * Unpacks the data of one ZIP entry in memory, choosing the decoder by the entry's method number.
 * Deflate, bzip2 and Zstandard share one loop that hands a small callback a chunk of input and
 * output room, while LZMA and XZ share a second loop built on liblzma. Both loops write into a
 * BoundedOutput by asking for room, letting the library fill it and committing what was written.
 * The limit of one byte past the declared size lets them tell a stream that is too long from one
 * that fits exactly. Errors are returned as values, and the library states are released by
 * destructors.
 */
#include "formats/zip/codecs.hpp"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "formats/zip/deflate64.hpp"
#include "formats/zip/zip_archive.hpp"

namespace quillora {

Error corrupt_data(std::string_view message) { return Error::io_custom("InvalidData", message); }

// Grows the buffer only when it is full, to at least 64 KiB and then by doubling, capped at the
// limit. With a limit of 100001 the buffer is 65536 bytes, then 100001 rather than 131072. An
// empty span means the limit is reached. Growing may move the buffer, so a span from an earlier
// call must not be used after this one.
std::span<std::uint8_t> BoundedOutput::room() {
  if (size_ == data_.size() && size_ < limit_) {
    std::uint64_t grown = std::max<std::uint64_t>(std::uint64_t{64} << 10, std::uint64_t{size_} * 2);
    data_.resize(static_cast<std::size_t>(std::min(grown, limit_)));
  }
  return std::span<std::uint8_t>(data_).subspan(size_);
}

// The buffer is usually longer than what was committed, so the unused tail is cut off before it is
// moved out.
std::vector<std::uint8_t> BoundedOutput::take() && {
  data_.resize(size_);
  return std::move(data_);
}

// Keep this list in step with the switch in decompress_zip_data: a method listed here without a
// case there would be reported as supported and then refused.
bool is_supported_zip_method(std::uint16_t method) {
  switch (method) {
    case zip_method::kStored:
    case zip_method::kDeflate:
    case zip_method::kDeflate64:
    case zip_method::kBzip2:
    case zip_method::kLzma:
    case zip_method::kZstd:
    case zip_method::kXz:
      return true;
    default:
      return false;
  }
}

namespace {

// Chunks handed to the C decoders, whose counters are 32-bit.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

Error too_long() { return corrupt_data("decompressed data is longer than the entry's declared size"); }
Error too_short() { return corrupt_data("decompressed data ends before the entry's declared size"); }

// The decoders below fill an output bounded one byte past the declared size,
// so that data running past it is seen without ever storing more.
Result<std::vector<std::uint8_t>> finish(BoundedOutput&& out, std::uint64_t expected_size) {
  if (out.size() > expected_size) return std::unexpected(too_long());
  if (out.size() < expected_size) return std::unexpected(too_short());
  return std::move(out).take();
}

// One call of a streaming decoder: at most kMaxChunk bytes of input and of
// output room; the decoder says how much of each it left.
struct Chunk {
  const std::uint8_t* in;
  std::size_t in_size;
  std::uint8_t* out;
  std::size_t out_size;
  std::size_t in_left = 0;
  std::size_t out_left = 0;
  // Meaningful only once the decoder has stored both leftovers. They start at 0, which reads as
  // everything consumed and everything filled.
  bool progressed() const { return in_left != in_size || out_left != out_size; }
};

// Feeds a streaming decoder the input chunk by chunk into an output bounded
// one byte past the declared size. decode(chunk, last) runs one call (last:
// the chunk holds the rest of the input) and returns whether the stream
// ended, or why the data is bad.
template <typename Decode>
Result<std::vector<std::uint8_t>> decode_in_chunks(std::span<const std::uint8_t> input, std::uint64_t expected,
                                                   Decode decode) {
  // For a declared size of 10 the limit is 11. After exactly 10 bytes there is still room for one
  // more, so the decoder can be called again to read its end marker; an eleventh byte proves the
  // data too long.
  BoundedOutput out(expected + 1);
  std::size_t consumed = 0;
  for (;;) {
    auto room = out.room();
    if (room.empty()) return std::unexpected(too_long());
    Chunk chunk{input.data() + consumed, std::min(input.size() - consumed, kMaxChunk), room.data(),
                std::min(room.size(), kMaxChunk)};
    // Once the input is used up the chunk is empty but `last` stays true. The decoder is still
    // called, since it may hold output that did not fit before, and it has to report a truncated
    // stream itself or the loop would not end.
    Result<bool> ended = decode(chunk, consumed + chunk.in_size == input.size());
    // Only what the decoder took is counted, so input it left is offered again with the next
    // chunk.
    consumed += chunk.in_size - chunk.in_left;
    out.commit(chunk.out_size - chunk.out_left);
    if (!ended) return std::unexpected(ended.error());
    // Input left after the end of the stream is ignored; only the output's size is checked.
    if (*ended) break;
  }
  return finish(std::move(out), expected);
}

// Owns zlib's state and ends it only if it was started. It cannot be copied because zlib's
// internal state points back to its z_stream, and two owners would free it twice.
class ZlibInflater {
 public:
  // Negative window bits select raw Deflate: a ZIP entry has neither the zlib header nor its
  // checksum.
  ZlibInflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~ZlibInflater() {
    if (ok_) inflateEnd(&stream_);
  }
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

Result<std::vector<std::uint8_t>> inflate_deflate(std::span<const std::uint8_t> input, std::uint64_t expected) {
  ZlibInflater inflater;
  if (!inflater.ok()) return std::unexpected(Error::io_custom("OutOfMemory", "cannot start the Deflate decoder"));
  z_stream& z = inflater.stream();
  return decode_in_chunks(input, expected, [&z](Chunk& chunk, bool last) -> Result<bool> {
    // zlib declares its input pointer without const but does not write through it.
    z.next_in = const_cast<Bytef*>(chunk.in);
    z.avail_in = static_cast<uInt>(chunk.in_size);
    z.next_out = chunk.out;
    z.avail_out = static_cast<uInt>(chunk.out_size);
    int rc = inflate(&z, Z_NO_FLUSH);
    chunk.in_left = z.avail_in;
    chunk.out_left = z.avail_out;
    if (rc == Z_STREAM_END) return true;
    if (rc == Z_OK) return false;
    // The call that takes the final input byte can still return Z_OK. Truncation shows on a later
    // call, when no input is left and zlib, though it has output room, can do nothing.
    if (rc == Z_BUF_ERROR && last && chunk.in_left == 0) {
      return std::unexpected(corrupt_data("Deflate data ends unexpectedly"));
    }
    if (rc == Z_BUF_ERROR && !chunk.progressed())
      return std::unexpected(corrupt_data("Deflate decoder made no progress"));
    if (rc == Z_BUF_ERROR) return false;
    // zlib does not set a message for every failure, a needed preset dictionary for example, hence
    // the fallback text.
    return std::unexpected(corrupt_data(z.msg ? z.msg : "invalid Deflate data"));
  });
}

// Works like ZlibInflater, and is not copyable for the same reasons: libbzip2's state also points
// back to its bz_stream.
class Bzip2Decoder {
 public:
  Bzip2Decoder() { ok_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
  ~Bzip2Decoder() {
    if (ok_) BZ2_bzDecompressEnd(&stream_);
  }
  Bzip2Decoder(const Bzip2Decoder&) = delete;
  Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;
  bool ok() const { return ok_; }
  bz_stream& stream() { return stream_; }

 private:
  bz_stream stream_{};
  bool ok_ = false;
};

Result<std::vector<std::uint8_t>> decode_bzip2(std::span<const std::uint8_t> input, std::uint64_t expected) {
  Bzip2Decoder decoder;
  if (!decoder.ok()) return std::unexpected(Error::io_custom("OutOfMemory", "cannot start the bzip2 decoder"));
  bz_stream& bz = decoder.stream();
  return decode_in_chunks(input, expected, [&bz](Chunk& chunk, bool) -> Result<bool> {
    bz.next_in = const_cast<char*>(reinterpret_cast<const char*>(chunk.in));
    bz.avail_in = static_cast<unsigned>(chunk.in_size);
    bz.next_out = reinterpret_cast<char*>(chunk.out);
    bz.avail_out = static_cast<unsigned>(chunk.out_size);
    int rc = BZ2_bzDecompress(&bz);
    chunk.in_left = bz.avail_in;
    chunk.out_left = bz.avail_out;
    if (rc == BZ_STREAM_END) return true;
    if (rc != BZ_OK) return std::unexpected(corrupt_data("invalid bzip2 data"));
    // Unlike zlib, libbzip2 returns BZ_OK when it runs out of input, so a call that moves nothing
    // is the only sign of truncated data and must end the loop.
    if (!chunk.progressed()) return std::unexpected(corrupt_data("bzip2 data ends unexpectedly"));
    return false;
  });
}

// Needs no success flag: lzma_end accepts a stream that has only been set to LZMA_STREAM_INIT, so
// the destructor is right even if starting the decoder failed.
class LzmaDecoder {
 public:
  LzmaDecoder() = default;
  ~LzmaDecoder() { lzma_end(&stream_); }
  LzmaDecoder(const LzmaDecoder&) = delete;
  LzmaDecoder& operator=(const LzmaDecoder&) = delete;
  lzma_stream& stream() { return stream_; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

// Runs an initialised liblzma decoder. Without an end marker (allowed in
// method 14) the stream simply stops once the declared size is reached.
Result<std::vector<std::uint8_t>> run_lzma(lzma_stream& s, std::span<const std::uint8_t> input, std::uint64_t expected,
                                           bool end_marker_optional) {
  BoundedOutput out(expected + 1);
  // The whole input is set once, without chunks, since liblzma's counters are size_t. LZMA_FINISH
  // is passed from the first call for the same reason, and avail_in must not be changed from
  // outside after that.
  s.next_in = input.data();
  s.avail_in = input.size();
  for (;;) {
    auto room = out.room();
    if (room.empty()) return std::unexpected(too_long());
    // Past the declared size only one probe byte is offered.
    s.next_out = room.data();
    s.avail_out = room.size();
    lzma_ret rc = lzma_code(&s, LZMA_FINISH);
    std::size_t produced = room.size() - s.avail_out;
    out.commit(produced);
    if (rc == LZMA_STREAM_END) break;
    // With its input used up, liblzma may first return LZMA_OK without output and only then
    // LZMA_BUF_ERROR, so both count as stuck. This has to be weighed before the errors below: a
    // method 14 stream of 10 declared bytes without a marker stops here with 10 bytes written, and
    // that is success.
    bool stuck = (rc == LZMA_OK && produced == 0 && s.avail_in == 0) || rc == LZMA_BUF_ERROR;
    if (stuck && end_marker_optional && out.size() == expected) break;
    if (rc == LZMA_OK) {
      if (stuck) return std::unexpected(too_short());
      continue;
    }
    switch (rc) {
      case LZMA_MEM_ERROR:
      case LZMA_MEMLIMIT_ERROR:
        return std::unexpected(Error::io_custom("OutOfMemory", "LZMA dictionary too large"));
      case LZMA_BUF_ERROR:
        return std::unexpected(corrupt_data("LZMA data ends unexpectedly"));
      case LZMA_FORMAT_ERROR:
        return std::unexpected(corrupt_data("not an XZ stream"));
      case LZMA_OPTIONS_ERROR:
        return std::unexpected(corrupt_data("unsupported LZMA options"));
      default:
        return std::unexpected(corrupt_data("invalid LZMA data"));
    }
  }
  return finish(std::move(out), expected);
}

// Method 14: a version (2 bytes), the properties' size (2 bytes), the
// properties (5 bytes), then a raw LZMA1 stream.
Result<std::vector<std::uint8_t>> decode_lzma(std::span<const std::uint8_t> input, std::uint64_t expected) {
  if (input.size() < 4) return std::unexpected(corrupt_data("LZMA header is truncated"));
  // Little-endian: the bytes 05 00 give 5.
  std::size_t props_size = input[2] | (input[3] << 8);
  if (props_size != 5 || input.size() < 4 + props_size) {
    return std::unexpected(corrupt_data("invalid LZMA properties"));
  }
  // liblzma reads the filters up to an entry with LZMA_VLI_UNKNOWN, so the second element must
  // stay.
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_properties_decode(&filters[0], nullptr, input.data() + 4, props_size) != LZMA_OK) {
    return std::unexpected(corrupt_data("invalid LZMA properties"));
  }
  // With no allocator given, liblzma takes the options from malloc, so they are released with
  // free. They have to live until lzma_raw_decoder has read them.
  std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(static_cast<lzma_options_lzma*>(filters[0].options),
                                                                   &std::free);
  // The output never exceeds the declared size, so neither need the dictionary.
  std::uint64_t needed = std::max<std::uint64_t>(expected, LZMA_DICT_SIZE_MIN);
  // The decoder allocates its dictionary by this size, so a header asking for 64 MiB for a
  // 10000-byte entry is cut to 10000, and for a 100-byte entry to the 4096 minimum. The cast loses
  // nothing, because `needed` is below a 32-bit value here.
  if (options->dict_size > needed) options->dict_size = static_cast<std::uint32_t>(needed);
  LzmaDecoder decoder;
  if (lzma_raw_decoder(&decoder.stream(), filters) != LZMA_OK) {
    return std::unexpected(corrupt_data("unsupported LZMA options"));
  }
  return run_lzma(decoder.stream(), input.subspan(4 + props_size), expected, true);
}

// Method 95: a whole .xz stream.
Result<std::vector<std::uint8_t>> decode_xz(std::span<const std::uint8_t> input, std::uint64_t expected) {
  // 256 MiB. A stream that needs more memory makes lzma_code return LZMA_MEMLIMIT_ERROR, which
  // run_lzma reports as OutOfMemory.
  constexpr std::uint64_t kMemoryLimit = std::uint64_t{256} << 20;
  LzmaDecoder decoder;
  if (lzma_stream_decoder(&decoder.stream(), kMemoryLimit, 0) != LZMA_OK) {
    return std::unexpected(Error::io_custom("OutOfMemory", "cannot start the XZ decoder"));
  }
  // An .xz stream carries its own index and footer, so reaching the declared size without them is
  // still an error.
  return run_lzma(decoder.stream(), input, expected, false);
}

using ZstdContext = std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)>;

Result<std::vector<std::uint8_t>> decode_zstd(std::span<const std::uint8_t> input, std::uint64_t expected) {
  ZstdContext context(ZSTD_createDCtx(), &ZSTD_freeDCtx);
  if (!context) return std::unexpected(Error::io_custom("OutOfMemory", "cannot start the Zstandard decoder"));
  return decode_in_chunks(input, expected, [&context](Chunk& chunk, bool) -> Result<bool> {
    // The positions start at 0 for each chunk; what has to last between calls is kept in the
    // context.
    ZSTD_inBuffer in{chunk.in, chunk.in_size, 0};
    ZSTD_outBuffer out{chunk.out, chunk.out_size, 0};
    std::size_t rc = ZSTD_decompressStream(context.get(), &out, &in);
    chunk.in_left = in.size - in.pos;
    chunk.out_left = out.size - out.pos;
    if (ZSTD_isError(rc)) return std::unexpected(corrupt_data(ZSTD_getErrorName(rc)));
    if (rc == 0) return true;  // frame complete
    // A nonzero result is only a hint that the frame is unfinished. If neither side moved, the
    // input has run out, and returning false would loop forever.
    if (!chunk.progressed()) return std::unexpected(corrupt_data("Zstandard data ends unexpectedly"));
    return false;
  });
}

}  // namespace

Result<std::vector<std::uint8_t>> decompress_zip_data(std::uint16_t method, std::span<const std::uint8_t> input,
                                                      std::uint64_t expected_size) {
  switch (method) {
    case zip_method::kStored:
      // Nothing is decoded, so comparing the sizes up front takes the place of the bounded output.
      if (input.size() != expected_size) return std::unexpected(corrupt_data("stored entry sizes differ"));
      return std::vector<std::uint8_t>(input.begin(), input.end());
    case zip_method::kDeflate:
      return inflate_deflate(input, expected_size);
    case zip_method::kDeflate64:
      return inflate64(input, expected_size);
    case zip_method::kBzip2:
      return decode_bzip2(input, expected_size);
    case zip_method::kLzma:
      return decode_lzma(input, expected_size);
    case zip_method::kZstd:
      return decode_zstd(input, expected_size);
    case zip_method::kXz:
      return decode_xz(input, expected_size);
    default:
      return std::unexpected(zip_unsupported("Compression method not supported"));
  }
}

}  // namespace quillora
