// The media codecs module is loaded on first use: what the loader says of a
// file that is not the module, and what a program without the module beside
// it answers when media is first used (an error naming it; no crash).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.hpp"
#include "formats/media/media_codecs_module.hpp"
#include "support/devhost_process.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::DevhostProcess;
using testing::TempDir;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MediaCodecsModule, AFileThatIsNotTheModuleIsRefusedWithItsNameAndReason) {
  TempDir dir;
  const auto text_file = dir.path() / "libquillora-media.so";
  ASSERT_TRUE(write_whole_file(text_file, "not a library"));
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string said;
  };
  const Case cases[] = {
      {"missing", dir.path() / "absent" / "libquillora-media.so", (dir.path() / "absent").string()},
      {"not a library", text_file, text_file.string()},
      // A library the process has already loaded, which has no table of ours.
      {"another library", "libz.so.1", media_codecs::kEntryName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = load_media_codecs(c.path);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(contains(loaded.error(), c.said)) << loaded.error();
  }
}

TEST(MediaCodecsModule, TheBuiltModuleLoadsWithTheTableOfThisVersion) {
  const auto& codecs = media_codecs_of_process();
  ASSERT_TRUE(codecs) << codecs.error();
  EXPECT_EQ((*codecs)->version, media_codecs::kVersion);
}

TEST(MediaCodecsModule, WithoutTheModuleMediaFailsWithAClearErrorAndTheRestGoesOn) {
  TempDir dir;
  const auto program = dir.path() / "quillora-devhost";
  std::filesystem::copy_file(QUILLORA_DEVHOST_PATH, program);
  const auto media = dir.path() / "talk.mkv";
  ASSERT_TRUE(write_whole_file(media, "whatever it holds"));
  TempDir home;
  auto host = DevhostProcess::start(testing::kQuietFlags, home.path(), {}, program);

  auto reply =
      host.post("play_media_span", {{"req", {{"media_path", media.string()}, {"start_ms", 0}, {"end_ms", 500}}}});
  EXPECT_EQ(reply.status, 400);
  const std::string message = reply.json()["message"].get<std::string>();
  EXPECT_TRUE(contains(message, "音声・動画を読む部品を読み込めません")) << message;
  EXPECT_TRUE(contains(message, kMediaCodecsModule)) << message;

  EXPECT_EQ(host.post("load_config", Json::object()).status, 200) << "the devhost still answers";
}

}  // namespace
}  // namespace quillora
