// load_library_files as the page calls it: over HTTP to quillora-devhost, on a
// library directory of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.hpp"
#include "domain/settings/config.hpp"
#include "support/devhost_process.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::config_dir_of;
using testing::DevhostProcess;
using testing::HttpReply;
using testing::kQuietFlags;
using testing::TempDir;

const std::filesystem::path kZipFixtures = std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/libraries/zip";

// Returns the keys in iteration order, so comparing the result with a list checks their order as
// well as their presence. The expected library, path, relative_path, filetype is not alphabetical
// and holds only if Json keeps insertion order.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : object.items()) keys.push_back(key);
  return keys;
}

TEST(LibraryDevhost, ScansTheConfiguredDirectoryOnEveryCall) {
  TempDir home;
  // The devhost gets its own home, and config.json is later written under config_dir_of of that
  // same path, so both must be given home.path().
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  const std::filesystem::path root = home / "quillora";  // the default, since there is no config.json

  // First call: the missing root is created with the sample library.
  HttpReply first = host.post("load_library_files", Json{{"req", Json::object()}});
  ASSERT_EQ(first.status, 200) << first.body;
  Json body = first.json();
  EXPECT_EQ(keys_of(body), (std::vector<std::string>{"library_with_metas", "warnings"}));
  // ASSERT rather than EXPECT, because the next line indexes element 0.
  ASSERT_EQ(body["library_with_metas"].size(), 1u);
  const Json& sample = body["library_with_metas"][0];
  EXPECT_EQ(keys_of(sample), (std::vector<std::string>{"library", "path", "relative_path", "filetype"}));
  EXPECT_EQ(sample["path"], (root / "example.quillora.yaml").string());
  EXPECT_EQ(sample["relative_path"], "example.quillora.yaml");
  EXPECT_EQ(sample["filetype"], "file");
  EXPECT_EQ(sample["library"]["title"], "サンプルライブラリ");
  EXPECT_EQ(sample["library"]["sentence_infos"][0],
            Json::parse(R"({"id": "s001", "text": "Thank you for downloading this app called Quillora.",
                "translation": "この Quillora というアプリをダウンロードしていただきありがとうございます。",
                "audio_path": null})"));
  EXPECT_EQ(body["warnings"], Json::array());

  // The settings file is read on every call: point it at another directory.
  TempDir libraries;
  ASSERT_TRUE(
      ConfigImpl(libraries.path().string(), std::nullopt).write_to_file(config_dir_of(home.path()) / "config.json"));
  // In byte order the four names below are B, a, b, c, since 'B' is 0x42 and 'a' is 0x61. a and b
  // load, while B (an unclosed list) and c (no document) fail, so libraries and warnings get two
  // entries each and both have an order to check.
  std::filesystem::copy_file(kZipFixtures / "zstd.quillora.zip", libraries / "b.quillora.zip");
  std::filesystem::copy_file(kZipFixtures / "no-document.quillora.zip", libraries / "c.quillora.zip");
  ASSERT_TRUE(write_whole_file(libraries / "a.quillora.yaml",
                               "title: A\ndescription:\nsentence_infos:\n  - text: t\n    translation: 訳\n"));
  ASSERT_TRUE(write_whole_file(libraries / "B.quillora.yaml", "title: B\ndescription: [\n"));
  HttpReply second = host.post("load_library_files", Json{{"req", Json::object()}});
  ASSERT_EQ(second.status, 200) << second.body;
  body = second.json();
  std::vector<std::string> names;
  for (const Json& library : body["library_with_metas"]) names.push_back(library["relative_path"]);
  // The sample of the first call is not listed: it lies in the old root, and this directory
  // already existed, so none was written here.
  EXPECT_EQ(names, (std::vector<std::string>{"a.quillora.yaml", "b.quillora.zip"}));
  EXPECT_EQ(body["library_with_metas"][1]["filetype"], "zip");
  ASSERT_EQ(body["warnings"].size(), 2u);
  EXPECT_EQ(keys_of(body["warnings"][0]), (std::vector<std::string>{"path", "message"}));
  EXPECT_EQ(body["warnings"][0]["path"], (libraries / "B.quillora.yaml").string());
  EXPECT_TRUE(body["warnings"][0]["message"].get<std::string>().starts_with(
      "warning \"" + (libraries / "B.quillora.yaml").string() + "\": Yaml("));
  std::string zip_warning = "warning \"" + (libraries / "c.quillora.zip").string() + "\": Zip(FileNotFound)";
  EXPECT_EQ(body["warnings"][1]["message"], zip_warning);
  // The devhost is a separate process whose standard error may arrive after the HTTP reply, hence
  // a wait instead of a single look.
  EXPECT_TRUE(host.wait_for_stderr(zip_warning)) << host.stderr_text();
}

TEST(LibraryDevhost, RootThatIsAFileFailsTheCall) {
  TempDir home;
  auto host = DevhostProcess::start(kQuietFlags, home.path());
  ASSERT_TRUE(write_whole_file(home / "plain-file", "x"));
  ASSERT_TRUE(ConfigImpl((home / "plain-file").string(), std::nullopt)
                  .write_to_file(config_dir_of(home.path()) / "config.json"));
  HttpReply reply = host.post("load_library_files", Json{{"req", Json::object()}});
  EXPECT_EQ(reply.status, 400);
  // The delimiter j is needed because the message itself contains )" and would end a plain raw
  // string. The \" stays a JSON escape, so the decoded message has ordinary quotes.
  EXPECT_EQ(reply.json(), Json::parse(R"j({"name": "Generic", "message": "failed to open data files: )j"
                                      R"j(Io(Custom { kind: Other, error: \"library_path is not a directory\" })"})j"));
  // The path is named only on standard error; the reply's message leaves it out.
  EXPECT_TRUE(host.wait_for_stderr("library_path is not a directory: \"" + (home / "plain-file").string() + "\"\n"))
      << host.stderr_text();
}

}  // namespace
}  // namespace quillora
