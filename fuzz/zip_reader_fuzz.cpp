// Feeds arbitrary bytes to the ZIP reader as an archive file, reading every
// entry it lists; inputs that start with "ZC" go straight to one decoder
// instead: "ZC", the method's index, the declared size / 16 (2 bytes, little
// endian), then the compressed stream. Nothing may crash, hang or use memory
// beyond the declared sizes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "formats/zip/codecs.hpp"
#include "formats/zip/zip_archive.hpp"

namespace {

constexpr std::uint16_t kMethods[] = {quillora::zip_method::kStored,    quillora::zip_method::kDeflate,
                                      quillora::zip_method::kDeflate64, quillora::zip_method::kBzip2,
                                      quillora::zip_method::kLzma,      quillora::zip_method::kZstd,
                                      quillora::zip_method::kXz};

void read_archive(const std::uint8_t* data, std::size_t size) {
  quillora::UniqueFd file(memfd_create("zip_reader_fuzz", MFD_CLOEXEC));
  if (file.get() < 0) std::abort();
  std::size_t written = 0;
  while (written < size) {
    ssize_t n = ::write(file.get(), data + written, size - written);
    if (n <= 0) std::abort();
    written += static_cast<std::size_t>(n);
  }
  auto archive = quillora::ZipArchive::open(std::move(file));
  if (!archive) return;
  std::size_t read = 0;
  for (const auto& entry : archive->entries()) {
    if (++read > 64) break;
    auto content = archive->read(entry);
    if (content && content->size() != entry.uncompressed_size) std::abort();
  }
  (void)archive->read("quillora.yaml");
}

void decode(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return;
  std::uint16_t method = kMethods[data[2] % std::size(kMethods)];
  std::uint64_t expected = (std::uint64_t{data[3]} | (std::uint64_t{data[4]} << 8)) * 16;
  auto out = quillora::decompress_zip_data(method, {data + 5, size - 5}, expected);
  if (out && out->size() != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 'Z' && data[1] == 'C') {
    decode(data, size);
  } else {
    read_archive(data, size);
  }
  return 0;
}
