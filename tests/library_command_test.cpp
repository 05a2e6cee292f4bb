/*
 * Runs load_library_files through the application's command table against temporary folders and
 * compares its answers. A test first writes a config.json that names the library root, then builds
 * a fake app on that config folder and makes the call. Failures come in two forms: an object with
 * a name when the command itself fails, and a bare string when its request cannot be read.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "commands/load_library_files.hpp"
#include "domain/settings/config.hpp"
#include "support/desktop_app.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::FakeAppHandle;
using testing::TempDir;

// A failed ASSERT returns from this helper only, so the calling test would carry on without its
// config.
void write_config(const TempDir& config_dir, const std::filesystem::path& root) {
  ASSERT_TRUE(ConfigImpl(root.string(), std::nullopt).write_to_file(config_dir / "config.json"));
}

// load_library_files through the application's table, waiting for its worker's answer.
Outcome call(FakeAppHandle& app, Json args) { return testing::call(app, "load_library_files", std::move(args)); }

TEST(LoadLibraryFiles, ReturnsLibrariesAndWarningsFromTheConfiguredRoot) {
  TempDir config_dir, root;
  write_config(config_dir, root.path());
  // The unquoted id 007 must stay the text "007" and not become the number 7, and the description
  // without a value must become an empty string.
  ASSERT_TRUE(
      write_whole_file(root / "a.quillora.yaml",
                       "title: A\ndescription:\nsentence_infos:\n  - id: 007\n    text: t\n    translation: 訳\n"));
  // Without a description key this file is no library. It ends up as a warning, and the good file
  // beside it is still listed.
  ASSERT_TRUE(write_whole_file(root / "z.quillora.yaml", "title: Z\n"));
  FakeAppHandle app(config_dir.path());
  auto outcome = call(app, Json::parse(R"({"req": {}})"));
  ASSERT_TRUE(outcome) << outcome.error().dump();
  Json expected = Json::parse(R"({"library_with_metas": [{"library": {"title": "A", "description": "",
      "sentence_infos": [{"id": "007", "text": "t", "translation": "訳", "audio_path": null}]},
      "path": "", "relative_path": "a.quillora.yaml", "filetype": "file"}], "warnings": [{"path": "", "message": ""}]})");
  // The folder name changes with each run, so the paths are filled in afterwards. Assigning to
  // keys that are already there keeps their order, which the comparison of dumped text relies on.
  expected["library_with_metas"][0]["path"] = (root / "a.quillora.yaml").string();
  expected["warnings"][0]["path"] = (root / "z.quillora.yaml").string();
  expected["warnings"][0]["message"] = "warning \"" + (root / "z.quillora.yaml").string() +
                                       "\": Yaml(Error(\"missing field `description`\", line: 1, column: 1))";
  EXPECT_EQ(outcome->dump(), expected.dump());
}

TEST(LoadLibraryFiles, RootThatIsAFileFailsTheCommand) {
  TempDir config_dir, tmp;
  ASSERT_TRUE(write_whole_file(tmp / "file", "x"));
  write_config(config_dir, tmp / "file");
  FakeAppHandle app(config_dir.path());
  ::testing::internal::CaptureStderr();
  auto outcome = call(app, Json::parse(R"({"req": {}})"));
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  EXPECT_EQ(outcome.error()["message"],
            "failed to open data files: Io(Custom { kind: Other, error: \"library_path is not a directory\" })");
}

TEST(LoadLibraryFiles, WithoutAConfigDirectoryFailsWithTheShellError) {
  FakeAppHandle app(std::nullopt);
  auto outcome = call(app, Json::parse(R"({"req": {}})"));
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Shell");
}

TEST(LoadLibraryFiles, RequestMustBeARecord) {
  TempDir config_dir, root;
  write_config(config_dir, root.path());
  FakeAppHandle app(config_dir.path());
  // An unknown field is ignored, but a request that is no record is refused before the command
  // runs.
  EXPECT_TRUE(call(app, Json::parse(R"({"req": {"unknown": 1}})")));
  auto outcome = call(app, Json::parse(R"({"req": 5})"));
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().is_string());
  EXPECT_NE(outcome.error().get<std::string>().find("struct LoadLibraryFileRequest"), std::string::npos);
}

}  // namespace
}  // namespace quillora
