/*
 * Checks the scan of a library directory: which files it picks up, in what order it lists them,
 * and how a file that cannot be loaded becomes a warning while the others still load. Nearly all
 * tests build a temporary root, run the scan on it, and look at the libraries and warnings of the
 * ScanResult. A root that is not a directory is the case where the scan as a whole fails.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/files.hpp"
#include "domain/library/library_scan.hpp"
#include "formats/zip/zip_archive.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::TempDir;

const std::filesystem::path kZipFixtures = std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/libraries/zip";

std::string library_yaml(std::string_view title) {
  // The title goes in unquoted, so it must be a plain YAML word.
  return "title: " + std::string(title) + "\ndescription: ''\nsentence_infos:\n  - text: a\n    translation: b\n";
}

// ASSERT_TRUE leaves this function only: the test is marked as failed, but the caller runs on. It
// also requires the return type to be void.
void write_file(const std::filesystem::path& path, std::string_view text) { ASSERT_TRUE(write_whole_file(path, text)); }

std::vector<std::string> names(const ScanResult& scan) {
  std::vector<std::string> out;
  for (const auto& library : scan.libraries) out.push_back(library.relative_path);
  return out;
}

Result<ScanResult> scan(const std::filesystem::path& root) {
  return LibraryRootPath(root).find_data_files_with_warnings();
}

TEST(LibraryScan, MissingRootIsCreatedWithTheSample) {
  TempDir tmp;
  // Three levels are missing, so the scan has to create the parents too. It then goes on to list
  // the sample it has just written.
  auto root = tmp / "nested/missing/root";
  auto result = scan(root);
  ASSERT_TRUE(result) << result.error().debug();
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "example.quillora.yaml"));
  ASSERT_EQ(result->libraries.size(), 1u);
  EXPECT_TRUE(result->warnings.empty());
  const LibraryWithMeta& sample = result->libraries[0];
  EXPECT_EQ(sample.library.title, "サンプルライブラリ");
  EXPECT_EQ(sample.relative_path, "example.quillora.yaml");
  EXPECT_EQ(sample.path, (root / "example.quillora.yaml").string());
  EXPECT_EQ(sample.to_json()["filetype"], "file");
}

TEST(LibraryScan, ExistingEmptyRootStaysEmpty) {
  TempDir tmp;
  // The sample comes with the creation of a root, not with an empty one, and a second scan must
  // not add it either.
  for (int call = 0; call < 2; ++call) {
    auto result = scan(tmp.path());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->libraries.empty());
    EXPECT_TRUE(result->warnings.empty());
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST(LibraryScan, RootThatIsAFileFails) {
  TempDir tmp;
  write_file(tmp / "root", "not a folder");
  ::testing::internal::CaptureStderr();
  auto result = scan(tmp / "root");
  // Ends the capture before the first assertion, which could otherwise leave the test with
  // standard error still redirected.
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().debug(), "Io(Custom { kind: Other, error: \"library_path is not a directory\" })");
  EXPECT_EQ(err, "library_path is not a directory: \"" + (tmp / "root").string() + "\"\n");
}

TEST(LibraryScan, YamlAndZipInterleaveByFileNameBytes) {
  TempDir tmp;
  std::filesystem::copy_file(kZipFixtures / "deflate.quillora.zip", tmp / "b.quillora.zip");
  write_file(tmp / "a.quillora.yaml", library_yaml("a"));
  write_file(tmp / "B.quillora.yaml", library_yaml("B"));
  auto result = scan(tmp.path());
  ASSERT_TRUE(result);
  // As bytes, 'B' (0x42) comes before 'a' (0x61) and 'b' (0x62); an order that ignored case would
  // put a first.
  EXPECT_EQ(names(*result), (std::vector<std::string>{"B.quillora.yaml", "a.quillora.yaml", "b.quillora.zip"}));
  for (const auto& library : result->libraries) {
    EXPECT_EQ(library.path, (tmp / library.relative_path).string());
  }
  EXPECT_EQ(result->libraries[2].to_json()["filetype"], "zip");
  EXPECT_EQ(result->libraries[2].library.title, "Fixture library");
}

TEST(LibraryScan, OnlyRegularFilesDirectlyInTheRootWithTheExactSuffix) {
  TempDir tmp;
  TempDir elsewhere;
  // A valid library, so the link to it below is left out for being a link and not for its content.
  write_file(elsewhere / "target.quillora.yaml", library_yaml("target"));
  std::filesystem::create_directory(tmp / "sub");
  write_file(tmp / "sub/inner.quillora.yaml", library_yaml("inner"));
  std::filesystem::create_directory(tmp / "folder.quillora.yaml");
  write_file(tmp / "CAPS.QUILLORA.YAML", library_yaml("caps"));
  write_file(tmp / "short.quillora.yml", library_yaml("yml"));
  std::filesystem::create_symlink(elsewhere / "target.quillora.yaml", tmp / "link.quillora.yaml");
  std::filesystem::create_symlink(kZipFixtures / "deflate.quillora.zip", tmp / "link.quillora.zip");
  // Here the file name is not valid UTF-8, though the content would load.
  write_file(tmp / "\xFF\xFE.quillora.yaml", library_yaml("not utf-8"));
  // Hidden files count by the same rule, even one named only by the suffix.
  write_file(tmp / ".quillora.yaml", library_yaml("hidden"));
  write_file(tmp / ".dot.quillora.yaml", library_yaml("dot"));
  auto result = scan(tmp.path());
  ASSERT_TRUE(result);
  EXPECT_EQ(names(*result), (std::vector<std::string>{".dot.quillora.yaml", ".quillora.yaml"}));
  // Skipped entries leave no warning; warnings are for files that match the rule but fail to load.
  EXPECT_TRUE(result->warnings.empty());
}

TEST(LibraryScan, UnreadableFilesBecomeWarnings) {
  TempDir tmp;
  write_file(tmp / "good.quillora.yaml", library_yaml("good"));
  write_file(tmp / "bad.quillora.yaml", "title: T\ndescription: D\nsentence_infos:\n  - translation: b\n");
  write_file(tmp / "text.quillora.zip", "not an archive");
  std::filesystem::copy_file(kZipFixtures / "no-document.quillora.zip", tmp / "clips.quillora.zip");
  ::testing::internal::CaptureStderr();
  auto result = scan(tmp.path());
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result);
  EXPECT_EQ(names(*result), (std::vector<std::string>{"good.quillora.yaml"}));
  ASSERT_EQ(result->warnings.size(), 3u);

  const FileWarning& bad = result->warnings[0];
  EXPECT_EQ(bad.path, tmp / "bad.quillora.yaml");
  EXPECT_EQ(bad.message, "warning \"" + (tmp / "bad.quillora.yaml").string() +
                             "\": Yaml(Error(\"sentence_infos[0]: missing field `text`\", line: 4, column: 5))");
  EXPECT_EQ(result->warnings[1].path, tmp / "clips.quillora.zip");
  EXPECT_EQ(result->warnings[1].message,
            "warning \"" + (tmp / "clips.quillora.zip").string() + "\": Zip(FileNotFound)");
  EXPECT_EQ(result->warnings[2].path, tmp / "text.quillora.zip");
  EXPECT_NE(result->warnings[2].message.find(": Zip(InvalidArchive("), std::string::npos);
  // The ZIP warnings, and only they, also go to standard error, without line breaks.
  EXPECT_EQ(err.size(), result->warnings[1].message.size() + result->warnings[2].message.size());
  // With the total length fixed above, finding both messages means the output is exactly these
  // two, in either order.
  EXPECT_NE(err.find(result->warnings[1].message), std::string::npos);
  EXPECT_NE(err.find(result->warnings[2].message), std::string::npos);
}

TEST(LibraryScan, ADocumentOverTheSizeLimitIsAWarningWithoutBeingRead) {
  TempDir tmp;
  write_file(tmp / "good.quillora.yaml", library_yaml("good"));
  // Sparse: the size is declared, nothing is stored.
  std::filesystem::path huge = tmp / "huge.quillora.yaml";
  write_file(huge, "");
  // One byte over the limit is the smallest size that must be refused. resize_file needs an
  // existing file, hence the empty write before it.
  std::filesystem::resize_file(huge, kMaxZipEntrySize + 1);
  auto result = scan(tmp.path());
  ASSERT_TRUE(result);
  EXPECT_EQ(names(*result), (std::vector<std::string>{"good.quillora.yaml"}));
  ASSERT_EQ(result->warnings.size(), 1u);
  EXPECT_EQ(result->warnings[0].message, "warning \"" + huge.string() +
                                             "\": Io(Custom { kind: FileTooLarge, error: \"the file is larger than " +
                                             std::to_string(kMaxZipEntrySize) + " bytes\" })");
}

TEST(LibraryScan, ALoaderThatThrowsGivesThatFileAWarning) {
  ScanResult result;
  // The paths need not exist, since this loader never opens them. The first call throws, and the
  // exception's text ends up in a Generic warning; the second returns a warning as a marker that
  // it ran all the same. Both come out in the order of the paths.
  load_all(
      {"/r/a.quillora.yaml", "/r/b.quillora.yaml"},
      [](const std::filesystem::path& path) -> LoadOutcome {
        if (path.filename() == "a.quillora.yaml") throw std::length_error("too long");
        return FileWarning{path, "loaded"};
      },
      result);
  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_EQ(result.warnings[0].message, "warning \"/r/a.quillora.yaml\": Generic(\"too long\")");
  EXPECT_EQ(result.warnings[1].message, "loaded");
}

TEST(LibraryScan, ManyFilesLoadInParallelIntoSortedOrder) {
  TempDir tmp;
  std::vector<std::string> expected;
  // Counting down keeps creation order from passing for sorted order. Of the 100 files, the ten
  // whose number ends in 3 are broken and the ten ending in 7 are archives, so 90 libraries and 10
  // warnings are due.
  for (int i = 99; i >= 0; --i) {
    std::string name = "lib" + std::to_string(i);
    if (i % 10 == 3) {
      write_file(tmp / (name + ".quillora.yaml"), "title: [broken\n");
    } else if (i % 10 == 7) {
      std::filesystem::copy_file(kZipFixtures / "zstd.quillora.zip", tmp / (name + ".quillora.zip"));
      expected.push_back(name + ".quillora.zip");
    } else {
      write_file(tmp / (name + ".quillora.yaml"), library_yaml(name));
      expected.push_back(name + ".quillora.yaml");
    }
  }
  // Sorted as text, not by number: lib1.quillora.yaml, then lib10, lib11 and so on, and only later
  // lib2, since '.' (0x2E) comes before '0' (0x30).
  std::sort(expected.begin(), expected.end());
  auto result = scan(tmp.path());
  ASSERT_TRUE(result);
  EXPECT_EQ(names(*result), expected);
  ASSERT_EQ(result->warnings.size(), 10u);
  // Warnings must come out sorted too, whichever file finishes loading first.
  EXPECT_TRUE(std::is_sorted(result->warnings.begin(), result->warnings.end(),
                             [](const auto& a, const auto& b) { return a.path.native() < b.path.native(); }));
}

}  // namespace
}  // namespace quillora
