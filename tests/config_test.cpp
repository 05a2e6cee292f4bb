/*
 * Checks how settings pass between memory, JSON text and disk, and what loading and saving through
 * the commands does to the shared copy. The plain tests write a file in a temporary directory,
 * read it back and compare values or error texts; the fixture tests run the commands against a
 * fake application handle whose configuration directory lies inside a temporary home. HOME belongs
 * to the whole process and decides the default library path, so tests that depend on it replace it
 * for a scope and then put it back. Standard error is captured around calls whose report matters
 * or would clutter the output, and one capture must be ended before the next begins.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "base/files.hpp"
#include "commands/config.hpp"
#include "domain/settings/config.hpp"
#include "support/fake_app_handle.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::FakeAppHandle;
using testing::TempDir;

// Changes one environment variable for the lifetime of the object and puts the earlier state back
// on destruction. Because the environment is shared by the whole process, no other thread should
// be reading it meanwhile.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may stop being valid once the variable changes.
    if (const char* old = std::getenv(name)) old_ = old;
    // Null removes the variable, while an empty string would leave it set but empty.
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  // Empty when the variable did not exist, which the destructor must tell apart from a variable
  // set to an empty string.
  std::optional<std::string> old_;
};

// An ASSERT macro can only be used in a function returning void, and it leaves only this helper:
// after a failed write the calling test carries on.
void write_file(const std::filesystem::path& path, std::string_view text) { ASSERT_TRUE(write_whole_file(path, text)); }

// Each value goes through text, file and parser. In the second case the quote becomes \" and the
// backslash is doubled, while the Japanese letters stay as plain UTF-8.
TEST(ConfigFile, PrettyTextIsFourLinesWithoutFinalLineBreak) {
  struct Case {
    ConfigImpl config;
    std::string text;
  } cases[] = {
      {{"/home/ann/quillora", std::nullopt},
       "{\n  \"library_root_path\": \"/home/ann/quillora\",\n  \"voice_id\": null\n}"},
      {{"/home/ann/日本語 \"q\"\\", "espeak-ng:en-us"},
       "{\n  \"library_root_path\": \"/home/ann/日本語 \\\"q\\\"\\\\\",\n  \"voice_id\": \"espeak-ng:en-us\"\n}"},
      {{"", ""}, "{\n  \"library_root_path\": \"\",\n  \"voice_id\": \"\"\n}"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(c.config.to_pretty_text(), c.text);
    // The same file is overwritten in each round. The third text is shorter than the second, so
    // leftover bytes of the longer one would show in the next comparison.
    ASSERT_TRUE(c.config.write_to_file(dir / "config.json"));
    EXPECT_EQ(*read_whole_file(dir / "config.json"), c.text);
    auto back = ConfigImpl::read_from_file(dir / "config.json");
    ASSERT_TRUE(back) << back.error().debug();
    EXPECT_EQ(*back, c.config);
  }
}

// The root path is required and must be a string; the voice may be null or absent, and both read
// as no value. An empty file counts as bad JSON, not as a failed read.
TEST(ConfigFile, ReadingRules) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<ConfigImpl> expected;  // nothing: a Json error
  } cases[] = {
      {"both keys", R"({"library_root_path": "/l", "voice_id": "v"})", ConfigImpl("/l", "v")},
      {"voice null", R"({"library_root_path": "/l", "voice_id": null})", ConfigImpl("/l", std::nullopt)},
      {"voice missing", R"({"library_root_path": "/l"})", ConfigImpl("/l", std::nullopt)},
      {"extra key ignored", R"({"library_root_path": "/l", "theme": 3})", ConfigImpl("/l", std::nullopt)},
      {"root missing", R"({"voice_id": "v"})", std::nullopt},
      {"root not a string", R"({"library_root_path": 3})", std::nullopt},
      {"voice not a string", R"({"library_root_path": "/l", "voice_id": 1})", std::nullopt},
      {"not an object", R"(["/l"])", std::nullopt},
      {"invalid JSON", R"({"library_root_path": )", std::nullopt},
      {"trailing text", R"({"library_root_path": "/l"} x)", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir / "config.json", c.text);
    auto read = ConfigImpl::read_from_file(dir / "config.json");
    if (c.expected) {
      ASSERT_TRUE(read) << read.error().debug();
      EXPECT_EQ(*read, *c.expected);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().kind(), Error::Kind::Json);
      EXPECT_TRUE(read.error().debug().starts_with("Json(Error(\"")) << read.error().debug();
    }
  }
}

TEST(ConfigFile, UnreadableFilesAreIoErrors) {
  TempDir dir;
  auto missing = ConfigImpl::read_from_file(dir / "absent.json");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().debug(), "Io(Os { code: 2, kind: NotFound, message: \"No such file or directory\" })");

  // The byte e9 is an accented letter in Latin-1, but in UTF-8 it opens a three-byte sequence that
  // the closing quote breaks. The JSON around it is well formed, so only the encoding can cause
  // the error, and it is reported as Io rather than Json.
  write_file(dir / "latin1.json", "{\"library_root_path\": \"caf\xe9\"}");
  auto not_utf8 = ConfigImpl::read_from_file(dir / "latin1.json");
  ASSERT_FALSE(not_utf8);
  EXPECT_EQ(not_utf8.error().kind(), Error::Kind::Io);
}

TEST(ConfigDefaults, LibraryDirectoryIsQuilloraInHome) {
  {
    ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(ConfigImpl::default_config(), ConfigImpl("/home/ann/quillora", std::nullopt));
  }
  {
    // A home path that is not valid UTF-8 cannot be held in the JSON settings, so the default root
    // is expected to be empty rather than a damaged path.
    ScopedEnv home("HOME", "/home/caf\xe9");
    EXPECT_EQ(ConfigImpl::default_config().library_root_path(), "");
  }
}

TEST(ConfigDefaults, ReadOrDefaultReportsAndFallsBack) {
  TempDir dir;
  ScopedEnv home("HOME", "/home/ann");
  write_file(dir / "config.json", "not json");
  ::testing::internal::CaptureStderr();
  ConfigImpl config = ConfigImpl::read_from_file_or_default(dir / "config.json");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(config, ConfigImpl("/home/ann/quillora", std::nullopt));
  // Only the two ends of the report are compared; the parser's own message in between is left
  // open. The report ends right after the last word, without a line break.
  std::string prefix = "failed to open the config file from \"" + (dir / "config.json").string() + "\" because Json(";
  EXPECT_TRUE(err.starts_with(prefix)) << err;
  EXPECT_TRUE(err.ends_with(". using default")) << err;
}

TEST(ConfigWrite, CreatesMissingParentsAndSaysSo) {
  TempDir dir;
  // Neither a nor b exists, yet a single line is expected, naming the deepest directory and not
  // the file.
  auto path = dir / "a" / "b" / "config.json";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(ConfigImpl("/l", std::nullopt).write_to_file(path));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "created missing directories: \"" + (dir / "a" / "b").string() + "\"\n");
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Members are built in the order they are declared, and that order matters: the directory, HOME
// and the handle all derive from home. Destruction runs backwards, so HOME is restored before the
// temporary directory goes away.
class ConfigCommands : public ::testing::Test {
 protected:
  TempDir home;
  std::filesystem::path config_dir = home / ".config" / "com.quillora.app";
  ScopedEnv env{"HOME", home.path().c_str()};
  FakeAppHandle app{config_dir};
  // These values differ from the defaults and from what the tests save, so a check can tell
  // whether a command replaced the shared copy.
  CommandEnvConfig shared{std::make_unique<ConfigImpl>("/initial", "initial-voice")};

  // Copies both fields while holding the lock, so the caller compares a value of its own after the
  // lock is released.
  ConfigImpl current() {
    auto lock = shared.config.lock();
    return ConfigImpl((*lock)->library_root_path(), (*lock)->voice_id());
  }
};

TEST_F(ConfigCommands, LoadWithoutFileGivesDefaultsAndWritesNothing) {
  ::testing::internal::CaptureStderr();
  auto loaded = load_config(app, shared);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded);
  Json expected = Json::parse(R"({"config": {"library_root_path": "", "voice_id": null}})");
  // The temporary home is known only at run time, so its path is filled in after parsing.
  expected["config"]["library_root_path"] = (home / "quillora").string();
  EXPECT_EQ(loaded->dump(), expected.dump());
  EXPECT_FALSE(std::filesystem::exists(config_dir / "config.json"));
  EXPECT_EQ(current(), ConfigImpl((home / "quillora").string(), std::nullopt));
}

TEST_F(ConfigCommands, SaveThenLoadRoundTrips) {
  // The request leaves out voice_id, yet the file and the later reply must both spell it out as
  // null.
  auto req = SaveConfigRequest::from_json(Json::parse(R"({"config": {"library_root_path": "/libs"}})"));
  ASSERT_TRUE(req);
  ::testing::internal::CaptureStderr();
  auto saved = save_config(app, shared, *req);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->dump(), "{}");
  EXPECT_EQ(*read_whole_file(config_dir / "config.json"),
            "{\n  \"library_root_path\": \"/libs\",\n  \"voice_id\": null\n}");
  EXPECT_EQ(current(), ConfigImpl("/libs", std::nullopt));
  auto loaded = load_config(app, shared);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->dump(), R"({"config":{"library_root_path":"/libs","voice_id":null}})");
}

TEST_F(ConfigCommands, SaveRecreatesADeletedDirectory) {
  std::filesystem::create_directories(config_dir);
  // Removes only the last level, so .config is still there and the save has to create just
  // config_dir.
  std::filesystem::remove_all(config_dir);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(save_config(app, shared, SaveConfigRequest{ConfigImpl("/x", "v")}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "created missing directories: \"" + config_dir.string() + "\"\n");
  EXPECT_TRUE(std::filesystem::exists(config_dir / "config.json"));
}

// The shared copy may change only after the file has been written. Here the write fails with code
// 21, so the values set by the fixture must still be there.
TEST_F(ConfigCommands, FailedSaveLeavesTheSharedCopyUnchanged) {
  std::filesystem::create_directories(config_dir / "config.json");  // a directory where the file should go
  auto saved = save_config(app, shared, SaveConfigRequest{ConfigImpl("/x", "v")});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().to_json().dump(),
            Json({{"name", "Generic"},
                  {"message", "failed to save settings into \"" + (config_dir / "config.json").string() +
                                  "\": Io(Os { code: 21, kind: IsADirectory, message: \"Is a directory\" })"}})
                .dump());
  EXPECT_EQ(current(), ConfigImpl("/initial", "initial-voice"));
}

using testing::FileSizeLimit;

TEST_F(ConfigCommands, ASaveThatFailsHalfWayLeavesThePreviousFileWhole) {
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(save_config(app, shared, SaveConfigRequest{ConfigImpl("/kept", "kept-voice")}));
  ::testing::internal::GetCapturedStderr();
  const std::string kept = *read_whole_file(config_dir / "config.json");

  CommandResult<> saved;
  {
    // Even with two empty strings the text takes 47 bytes, so no save fits into 24. The inner
    // block confines the limit to this one save, and the result is declared outside it to be
    // checked afterwards.
    FileSizeLimit limit(24);  // shorter than any settings text
    saved = save_config(app, shared, SaveConfigRequest{ConfigImpl("/a/much/longer/library/path", "other")});
  }
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "failed to save settings into \"" + (config_dir / "config.json").string() +
                                         "\": Io(Os { code: 27, kind: FileTooLarge, message: \"File too large\" })");
  EXPECT_EQ(*read_whole_file(config_dir / "config.json"), kept);
  EXPECT_EQ(current(), ConfigImpl("/kept", "kept-voice"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(config_dir)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"config.json"}) << "no partial file is left behind";
}

TEST(ConfigWrite, KeepsTheFilesPermissionsAndWritesThroughASymbolicLink) {
  TempDir dir;
  auto real = dir / "real.json";
  ASSERT_TRUE(ConfigImpl("/one", std::nullopt).write_to_file(real));
  // Sets access for the owner only, which usually differs from what a newly created file gets, so
  // a save that swapped in a new file without copying the permissions would be noticed.
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, dir / "config.json");
  // Renaming a new file onto this path would replace the link itself; the link must survive and
  // the file behind it must receive the text.
  ASSERT_TRUE(ConfigImpl("/two", std::nullopt).write_to_file(dir / "config.json"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "config.json"));
  EXPECT_EQ(ConfigImpl::read_from_file(real)->library_root_path(), "/two");
  EXPECT_EQ(std::filesystem::status(real).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ConfigCommandsWithoutDirectory, FailWithTheShellError) {
  // Without a value the handle has no configuration directory to offer, so both commands must fail
  // with the same error.
  FakeAppHandle app(std::nullopt);
  CommandEnvConfig shared(std::make_unique<ConfigImpl>("/initial", std::nullopt));
  auto loaded = load_config(app, shared);
  auto saved = save_config(app, shared, SaveConfigRequest{ConfigImpl("/x", std::nullopt)});
  ASSERT_FALSE(loaded);
  ASSERT_FALSE(saved);
  EXPECT_EQ(loaded.error().to_json().dump(), R"({"name":"Shell","message":"unknown path"})");
  EXPECT_EQ(saved.error().to_json().dump(), R"({"name":"Shell","message":"unknown path"})");
}

}  // namespace
}  // namespace quillora
