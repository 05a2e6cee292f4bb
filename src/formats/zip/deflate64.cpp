/*
 * Decodes a raw Deflate64 bit stream into a byte vector of exactly the declared size. inflate64()
 * runs an Inflater, which reads block after block until one is marked last; fixed and dynamic
 * blocks both end up in codes(), which turns Huffman symbols into literals and back-references,
 * while stored blocks are copied through. The blocks share one BitReader, so each decoder must
 * leave it at the first bit of the next block. The output vector doubles as the window for
 * back-references. Errors do not unwind: the first message is kept in error_, and exhaustion stays
 * marked in the reader until stopped() or run() turns it into a message.
 */
#include "formats/zip/deflate64.hpp"

#include <algorithm>
#include <array>

#include "formats/zip/codecs.hpp"

namespace quillora {

namespace {

constexpr int kMaxBits = 15;
// Includes 286 and 287, which fill up the fixed code but stand for no length; codes() rejects
// them.
constexpr int kLiteralLengthCodes = 288;
constexpr int kDistanceCodes = 32;

// Lengths for the codes 257..285; code 285 takes 16 extra bits from a base of 3.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distances for the codes 0..31; codes 30 and 31 reach into the 64 KiB window.
constexpr std::array<std::uint32_t, 32> kDistanceBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, 32> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block sends the lengths of its code-length code. A block may stop
// early, and the symbols left out keep length 0.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Least significant bit first, as Deflate packs them. Reading past the end
// gives zero bits and marks the reader as exhausted.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> input) : input_(input) {}

  // Bytes go in above the bits still waiting, so the 64-bit buffer has ample room for the widest
  // read here, 16 bits. n may be 0, as for codes without extra bits: nothing is loaded and the
  // result is 0. The exhausted mark stays set, so a caller may do several reads and check once.
  std::uint32_t bits(int n) {
    while (count_ < n) {
      if (pos_ >= input_.size()) {
        exhausted_ = true;
        return 0;
      }
      buffer_ |= static_cast<std::uint64_t>(input_[pos_++]) << count_;
      count_ += 8;
    }
    auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
    buffer_ >>= n;
    count_ -= n;
    return value;
  }

  // Whole bytes are loaded, so count_ % 8 is what is left of the byte being read: after the 3
  // header bits of a fresh byte, 5 bits are dropped. The buffer must be shifted before count_
  // changes.
  void align_to_byte() {
    buffer_ >>= count_ % 8;
    count_ -= count_ % 8;
  }

  std::uint8_t byte() { return static_cast<std::uint8_t>(bits(8)); }
  bool exhausted() const { return exhausted_; }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t pos_ = 0;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
  bool exhausted_ = false;
};

// A canonical Huffman code: how many codes have each length, and the symbols in code order.
class Huffman {
 public:
  // Over-subscribed code lengths are damaged data (valid() is false);
  // incomplete codes are allowed, and a code no symbol has fails decode().
  Huffman(const std::uint8_t* lengths, int n) {
    count_.fill(0);
    for (int s = 0; s < n; ++s) ++count_[lengths[s]];
    // left is the number of codes still free: it doubles with each added bit and loses the codes
    // taken. Lengths 1, 1, 2 give 2 - 2 = 0, then 0 - 1 = -1, one code too many. The early return
    // leaves symbol_ unfilled, so a code built from input needs a valid() check before decode().
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
      left = left * 2 - count_[len];
      if (left < 0) {
        valid_ = false;
        return;
      }
    }
    // offset[len] is where the symbols of that length begin in symbol_. Going through s in rising
    // order keeps symbols of equal length sorted, as a canonical code demands; length 0 means the
    // symbol is unused.
    std::array<int, kMaxBits + 2> offset{};
    for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = offset[len] + count_[len];
    for (int s = 0; s < n; ++s) {
      if (lengths[s] != 0) symbol_[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
  }

  bool valid() const { return valid_; }

  // The next symbol, or -1 for a code that no symbol has.
  int decode(BitReader& in) const {
    // first is the lowest code of the current length, index the place of its symbol. With lengths
    // 1, 2, 2 for symbols 0, 1, 2, the bits 1, 0 miss at length 1; then first = 2, code = 2 and
    // index = 1 give symbol_[1], which is 1. On exhausted input the zero bits may still match a
    // symbol, so callers check stopped() before using the result.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
      code |= static_cast<int>(in.bits(1));
      int count = count_[len];
      if (code - first < count) return symbol_[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  std::array<int, kMaxBits + 1> count_{};
  std::array<std::uint16_t, kLiteralLengthCodes> symbol_{};
  bool valid_ = true;
};

class Inflater {
 public:
  Inflater(std::span<const std::uint8_t> input, std::uint64_t expected) : in_(input), expected_(expected) {
    // Reserves 1 MiB at most, so a huge declared size costs no memory before data arrives.
    out_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected, std::uint64_t{1} << 20)));
  }

  // False with a reason in error() when the data is damaged or of the wrong size.
  bool run() {
    bool last = false;
    while (!last && !error_) {
      last = in_.bits(1) == 1;
      switch (in_.bits(2)) {
        case 0:
          stored_block();
          break;
        case 1:
          fixed_block();
          break;
        case 2:
          dynamic_block();
          break;
        default:
          fail("invalid Deflate64 block type");
      }
      if (in_.exhausted()) fail("Deflate64 data ends unexpectedly");
    }
    // Surplus output is refused while it is being written, so only a shortfall can remain here.
    if (!error_ && out_.size() != expected_) fail("decompressed data ends before the entry's declared size");
    return !error_;
  }

  const char* error() const { return error_; }
  std::vector<std::uint8_t> take() && { return std::move(out_); }

 private:
  // Keeps the first message, so a later check cannot hide the cause.
  void fail(const char* message) {
    if (!error_) error_ = message;
  }
  bool stopped() {
    if (in_.exhausted()) fail("Deflate64 data ends unexpectedly");
    return error_ != nullptr;
  }

  bool put(std::uint8_t byte) {
    if (out_.size() >= expected_) {
      fail("decompressed data is longer than the entry's declared size");
      return false;
    }
    out_.push_back(byte);
    return true;
  }

  void stored_block() {
    in_.align_to_byte();
    std::uint32_t len = in_.bits(16);
    std::uint32_t nlen = in_.bits(16);
    if (stopped()) return;
    // The second field is the complement of the first: a length of 5 must come with 0xFFFA.
    if ((len ^ 0xFFFF) != nlen) return fail("Deflate64 stored block length is damaged");
    for (std::uint32_t i = 0; i < len; ++i) {
      std::uint8_t byte = in_.byte();
      if (stopped() || !put(byte)) return;
    }
  }

  void fixed_block() {
    std::array<std::uint8_t, kLiteralLengthCodes> lengths{};
    for (int s = 0; s < 144; ++s) lengths[s] = 8;
    for (int s = 144; s < 256; ++s) lengths[s] = 9;
    for (int s = 256; s < 280; ++s) lengths[s] = 7;
    for (int s = 280; s < 288; ++s) lengths[s] = 8;
    std::array<std::uint8_t, kDistanceCodes> distances{};
    distances.fill(5);
    // Both codes are exactly full, so valid() need not be asked: 24/128 + 152/256 + 112/512 = 1,
    // and 32 codes of 5 bits use up all 32 patterns.
    codes(Huffman(lengths.data(), kLiteralLengthCodes), Huffman(distances.data(), kDistanceCodes));
  }

  void dynamic_block() {
    int literal_count = static_cast<int>(in_.bits(5)) + 257;
    int distance_count = static_cast<int>(in_.bits(5)) + 1;
    int code_length_count = static_cast<int>(in_.bits(4)) + 4;
    if (literal_count > 286) return fail("too many Deflate64 length codes");

    std::array<std::uint8_t, 19> code_lengths{};
    for (int i = 0; i < code_length_count; ++i) {
      code_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(in_.bits(3));
    }
    if (stopped()) return;
    Huffman code_length_code(code_lengths.data(), 19);
    if (!code_length_code.valid()) return fail("Deflate64 Huffman code is over-subscribed");

    // Both sets of lengths share one array because a repeat may run from the first into the
    // second. At most 286 + 32 = 318 of the 320 places are used.
    std::array<std::uint8_t, kLiteralLengthCodes + kDistanceCodes> lengths{};
    int total = literal_count + distance_count;
    int i = 0;
    while (i < total) {
      int symbol = code_length_code.decode(in_);
      if (stopped()) return;
      if (symbol < 0) return fail("invalid Deflate64 Huffman code");
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t value = 0;
      int repeat = 0;
      if (symbol == 16) {
        if (i == 0) return fail("Deflate64 repeat with no previous length");
        value = lengths[i - 1];
        repeat = 3 + static_cast<int>(in_.bits(2));
      } else if (symbol == 17) {
        repeat = 3 + static_cast<int>(in_.bits(3));
      } else {
        repeat = 11 + static_cast<int>(in_.bits(7));
      }
      // Checked before writing, so i cannot pass total. Symbol 18 with extra bits of 5, for
      // example, asks for 11 + 5 = 16 zeros.
      if (i + repeat > total) return fail("Deflate64 code lengths run past their count");
      while (repeat-- > 0) lengths[i++] = value;
    }
    // Symbol 256 is the only way out of codes() without an error.
    if (lengths[256] == 0) return fail("Deflate64 block has no end code");
    Huffman literal_length(lengths.data(), literal_count);
    Huffman distance(lengths.data() + literal_count, distance_count);
    if (!literal_length.valid() || !distance.valid()) return fail("Deflate64 Huffman code is over-subscribed");
    codes(literal_length, distance);
  }

  void codes(const Huffman& literal_length, const Huffman& distance) {
    for (;;) {
      int symbol = literal_length.decode(in_);
      if (stopped()) return;
      if (symbol < 0) return fail("invalid Deflate64 Huffman code");
      if (symbol < 256) {
        if (!put(static_cast<std::uint8_t>(symbol))) return;
        continue;
      }
      if (symbol == 256) return;
      symbol -= 257;
      if (symbol >= 29) return fail("invalid Deflate64 length code");
      // Symbol 265 has become index 8 here: base 11 plus one extra bit, a length of 11 or 12.
      std::uint32_t length = kLengthBase[symbol] + in_.bits(kLengthExtra[symbol]);
      int d = distance.decode(in_);
      if (stopped()) return;
      if (d < 0) return fail("invalid Deflate64 Huffman code");
      std::uint32_t dist = kDistanceBase[d] + in_.bits(kDistanceExtra[d]);
      if (stopped()) return;
      if (dist > out_.size()) return fail("Deflate64 distance reaches before the start of the data");
      // put() and this check keep out_ within expected_, so the subtraction cannot wrap. The match
      // is refused as a whole, before a byte of it is copied.
      if (length > expected_ - out_.size()) return fail("decompressed data is longer than the entry's declared size");
      std::size_t from = out_.size() - dist;
      // Copied one byte at a time because the source may overlap the bytes being added: distance 1
      // with length 4 repeats the last byte four times. Indexing afresh each time also survives a
      // reallocation of the vector.
      for (std::uint32_t k = 0; k < length; ++k) out_.push_back(out_[from + k]);
    }
  }

  BitReader in_;
  std::uint64_t expected_;
  std::vector<std::uint8_t> out_;
  // Points to a string literal, or is null while nothing has failed.
  const char* error_ = nullptr;
};

}  // namespace

Result<std::vector<std::uint8_t>> inflate64(std::span<const std::uint8_t> input, std::uint64_t expected_size) {
  Inflater inflater(input, expected_size);
  if (!inflater.run()) return std::unexpected(corrupt_data(inflater.error()));
  return std::move(inflater).take();
}

}  // namespace quillora
