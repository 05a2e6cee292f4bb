/*
 * Reads prepared archives from the fixture directory and checks both what comes out of them and
 * how failures are reported. ZipArchive is tested directly for opening, finding and reading
 * entries, and LibraryZip, which opens its archive at the first request, for the library document
 * and its clips. Two parameterised suites run one body over many fixtures: readable archives must
 * all give the same library and clip, while damaged or unsupported ones must give an error with an
 * exact debug text. The last tests cover the life of a LibraryZip: open on demand, stay open after
 * a failed lookup, and try again after a failed open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "domain/library/library_zip.hpp"
#include "formats/zip/zip_archive.hpp"

namespace quillora {
namespace {

const std::filesystem::path kZipFixtures = std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/libraries/zip";

// A file that cannot be opened gives an empty vector rather than an error, so a missing fixture
// shows up as a mismatch in the comparison.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Has to match the document packed in the fixtures field by field. The last field is nullopt in
// the first sentence and an empty string in the second, so absent and empty are both covered.
Library fixture_library() {
  Library library{"Fixture library", "Two sentences", {}};
  library.sentence_infos.push_back(
      {"s001", "The clip of this sentence is in the archive.", "この文の音声はアーカイブにあります。", std::nullopt});
  library.sentence_infos.push_back({"s002", "This one has no clip.", "この文には音声がありません。", ""});
  return library;
}

// Every archive here holds the same document and the same 5 KiB clip.
class ZipMethods : public testing::TestWithParam<const char*> {};

TEST_P(ZipMethods, ReadsTheDocumentAndTheClip) {
  LibraryZip zip(kZipFixtures / GetParam());
  auto library = zip.get_library();
  ASSERT_TRUE(library) << library.error().debug();
  EXPECT_EQ(*library, fixture_library());
  auto clip = zip.get_content("s001.mp3");
  ASSERT_TRUE(clip) << clip.error().debug();
  // The expected clip lies uncompressed beside the archives, so the decompressed bytes are
  // compared with a copy that never went through the reader.
  EXPECT_EQ(*clip, file_bytes(kZipFixtures / "s001.mp3.expected"));
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, ZipMethods,
                         testing::Values("stored.quillora.zip", "deflate.quillora.zip", "deflate64.quillora.zip",
                                         "bzip2.quillora.zip", "lzma.quillora.zip", "lzma-7z.quillora.zip",
                                         "xz.quillora.zip", "zstd.quillora.zip", "zip64.quillora.zip",
                                         "prefixed.quillora.zip"),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // needs them unique. The name is cut at the first dot and loses its
                           // hyphens: "lzma-7z.quillora.zip" becomes "lzma7z", still distinct from
                           // "lzma".
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

TEST(ZipDeflate64, ReachesBackAcrossTheWholeWindow) {
  // 33,000- and 49,500-byte repeats: distance codes 30 and 31 and lengths past 258.
  auto archive = ZipArchive::open(kZipFixtures / "deflate64.quillora.zip");
  ASSERT_TRUE(archive) << archive.error().debug();
  const ZipEntry* entry = archive->find("long.bin");
  ASSERT_NE(entry, nullptr);
  // Method 9 is Deflate64 in the ZIP format; without this check a fixture repacked with another
  // method would still pass and no longer test that decoder.
  EXPECT_EQ(entry->method, 9);
  auto data = archive->read(*entry);  // CRC-32 checked
  ASSERT_TRUE(data) << data.error().debug();
  // The size is asserted first because the iterator arithmetic below relies on it: 2 × 33,000 + 2
  // × 49,500 = 165,000 bytes. Both repeats lie further back than the 32,768 bytes plain Deflate
  // can reach, but within the 65,536 of Deflate64.
  ASSERT_EQ(data->size(), 165000u);
  EXPECT_TRUE(std::equal(data->begin(), data->begin() + 33000, data->begin() + 33000));
  EXPECT_TRUE(std::equal(data->begin() + 66000, data->begin() + 115500, data->begin() + 115500));
}

struct Failure {
  const char* file;
  const char* operation;  // "open": ZipArchive::open; "library": LibraryZip::get_library
  const char* debug;      // the whole debug text, or its start when it ends with '*'
  // gtest finds this function by argument-dependent lookup and uses it to print the parameter,
  // instead of dumping the struct's raw bytes.
  friend void PrintTo(const Failure& f, std::ostream* os) { *os << f.file << " " << f.operation; }
};

class ZipFailures : public testing::TestWithParam<Failure> {};

TEST_P(ZipFailures, AreErrorValues) {
  const Failure& f = GetParam();
  std::string debug;
  // Wrapped in a string_view so that the text is compared and not the pointers. A value other than
  // "open" takes the library branch, so a misspelt operation would not be noticed here.
  if (std::string_view(f.operation) == "open") {
    auto archive = ZipArchive::open(kZipFixtures / f.file);
    ASSERT_FALSE(archive);
    debug = archive.error().debug();
  } else {
    LibraryZip zip(kZipFixtures / f.file);
    // The archive is opened within this call, so an error may come from opening it as well as from
    // reading the document; the expected debug text tells which.
    auto library = zip.get_library();
    ASSERT_FALSE(library);
    debug = library.error().debug();
  }
  std::string_view expected = f.debug;
  if (expected.ends_with('*')) {
    EXPECT_TRUE(debug.starts_with(expected.substr(0, expected.size() - 1))) << debug;
  } else {
    EXPECT_EQ(debug, expected);
  }
}

// The "open" cases fail on the file or its central directory. The "library" cases concern a single
// entry: a document that is not found, an unsupported entry, or bad data met while reading it.
// Where the expected text ends in an asterisk, the wording of the inner error is left open.
INSTANTIATE_TEST_SUITE_P(
    DamagedAndUnsupported, ZipFailures,
    testing::Values(
        Failure{"empty.quillora.zip", "open", "Zip(InvalidArchive(\"Invalid zip header\"))"},
        Failure{"text.quillora.zip", "open", "Zip(InvalidArchive(\"Could not find central directory end\"))"},
        Failure{"truncated.quillora.zip", "open", "Zip(InvalidArchive(\"Could not find central directory end\"))"},
        Failure{"oversized-directory.quillora.zip", "open",
                "Zip(InvalidArchive(\"Invalid central directory size or offset\"))"},
        Failure{"entry-count.quillora.zip", "open",
                "Zip(InvalidArchive(\"Number of files in central directory is too large\"))"},
        Failure{"missing.quillora.zip", "open",
                "Io(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })"},
        Failure{"nested.quillora.zip", "library", "Zip(FileNotFound)"},
        Failure{"capital.quillora.zip", "library", "Zip(FileNotFound)"},
        Failure{"no-document.quillora.zip", "library", "Zip(FileNotFound)"},
        Failure{"encrypted.quillora.zip", "library", "Zip(UnsupportedArchive(\"Password required to decrypt file\"))"},
        Failure{"ppmd.quillora.zip", "library", "Zip(UnsupportedArchive(\"Compression method not supported\"))"},
        Failure{"huge-size.quillora.zip", "library", "Zip(UnsupportedArchive(\"Entry is larger than 1 GiB\"))"},
        Failure{"crc.quillora.zip", "library", "Io(Custom { kind: InvalidData, error: \"Invalid checksum\" })"},
        Failure{"damaged.quillora.zip", "library", "Io(Custom { kind: InvalidData, error: *"},
        Failure{"short-data.quillora.zip", "library", "Io(Custom { kind: InvalidData, error: *"},
        Failure{"bomb.quillora.zip", "library",
                "Io(Custom { kind: InvalidData, error: \"decompressed data is longer than the entry's declared "
                "size\" })"}),
    [](const auto& info) {
      // The operation is appended to the shortened file name, so "no-document.quillora.zip"
      // becomes "nodocument_library" and one fixture could be used for both operations without a
      // name clash.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      std::erase(name, '-');
      return name + "_" + info.param.operation;
    });

TEST(LibraryZip, OpensOnFirstUseAndStaysOpenAfterAMissingEntry) {
  LibraryZip zip(kZipFixtures / "deflate.quillora.zip");
  // Constructing the object must not open the file yet; the failed lookup below is what opens it.
  EXPECT_FALSE(zip.is_open());
  auto missing = zip.get_content("s003.mp3");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().debug(), "Zip(FileNotFound)");
  EXPECT_TRUE(zip.is_open());
  auto first = zip.archive();
  ASSERT_TRUE(first);
  EXPECT_TRUE(zip.get_content("s001.mp3"));
  EXPECT_TRUE(zip.get_library());
  auto again = zip.archive();
  ASSERT_TRUE(again);
  // The results of both archive() calls must compare equal, with two reads in between, so that
  // reading does not replace the open archive.
  EXPECT_EQ(*first, *again);
}

TEST(LibraryZip, FailedOpenIsRetried) {
  // Here testing::TempDir is gtest's function. Including support/temp_dir.hpp would declare
  // quillora::testing, which name lookup finds first, and the unqualified testing:: names in this
  // file would no longer mean gtest.
  auto dir = std::filesystem::path(testing::TempDir()) / "library_zip_retry";
  // The directory name is fixed, so an aborted run may have left the archive behind; the first
  // get_library would then succeed and copy_file would fail on the existing target.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  LibraryZip zip(dir / "later.quillora.zip");
  auto first = zip.get_library();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind(), Error::Kind::Io);
  EXPECT_FALSE(zip.is_open());
  // The file appears only now, under the path the same LibraryZip already holds; the next call
  // succeeds only if the earlier failure was not remembered.
  std::filesystem::copy_file(kZipFixtures / "stored.quillora.zip", dir / "later.quillora.zip");
  EXPECT_TRUE(zip.get_library());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillora
