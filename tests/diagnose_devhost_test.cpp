// diagnose, greet, speak and return_error through the devhost, as the page
// reaches them, with the fake synthesiser and the silent audio output.
#include <gtest/gtest.h>

#include "support/devhost_process.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::DevhostProcess;
using testing::TempDir;

// The fixture archive is read from the source tree through a build-time path, so the tests don't
// depend on the folder they are run from.
const std::filesystem::path kClips =
    std::filesystem::path(QUILLORA_SOURCE_DIR) / "tests/fixtures/audio/clips.quillora.zip";

// Every test gets its own fixture, and with it an empty home folder. The host is started by the
// test and not by SetUp, so that a test can first place files under home, as the library test
// below does.
class ThroughTheDevhost : public ::testing::Test {
 protected:
  DevhostProcess start() { return DevhostProcess::start(testing::kQuietFlags, home.path()); }
  TempDir home;
};

TEST_F(ThroughTheDevhost, DiagnoseReportsTheFakeSynthesiserAndTheDatabaseItOpened) {
  auto host = start();
  auto reply = host.post("diagnose", {{"req", Json::object()}});
  ASSERT_EQ(reply.status, 200) << reply.body;
  Json report = reply.json();
  EXPECT_EQ(report["version"], "0.38.0");
  EXPECT_EQ(report["error_messages"], Json::array());
  // The path follows from the home folder handed to start(), which keeps the database inside the
  // temporary folder.
  std::filesystem::path database = home.path() / ".config/com.quillora.app/database.db";
  EXPECT_EQ(report["database_path"], database.string());
  EXPECT_TRUE(std::filesystem::is_directory(database.parent_path())) << "the directory start-up created";
  ASSERT_EQ(report["tts_voices"].size(), 4u);
  EXPECT_EQ(report["tts_voices"][0]["id"], "com.apple.speech.synthesis.voice.Alex") << "diagnose excludes nothing";
  EXPECT_EQ(report["tts_feature"].size(), 8u);
}

TEST_F(ThroughTheDevhost, GreetAndSpeakAnswerAsThePageExpects) {
  auto host = start();
  auto greeting = host.post("greet", {{"name", "Ann"}});
  ASSERT_EQ(greeting.status, 200);
  EXPECT_EQ(greeting.json(), "Hello, Ann! You've been greeted from C++!");

  auto spoken = host.post("speak", {{"req", {{"text", "See you tomorrow."}}}});
  ASSERT_EQ(spoken.status, 200) << spoken.body;
  EXPECT_EQ(spoken.json(), nullptr);
  // The line comes from another process and travels apart from the HTTP reply, so the test waits
  // for it instead of looking once.
  EXPECT_TRUE(host.wait_for_stderr("fake speech: voice default: See you tomorrow.\n")) << host.stderr_text();
}

TEST_F(ThroughTheDevhost, ReturnErrorWithoutTheTestLibrary) {
  auto host = start();
  auto reply = host.post("return_error", Json::object());
  ASSERT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["name"], "Generic");
  // Only the start is compared, which leaves the text of the I/O error open.
  EXPECT_TRUE(reply.json()["message"].get<std::string>().starts_with("Failed to get library: Io(")) << reply.body;
  EXPECT_EQ(host.stdout_text().find("return error was called\n") != std::string::npos, true) << host.stdout_text();
}

TEST_F(ThroughTheDevhost, ReturnErrorPlaysTheTestLibrarysFirstClipAndStillSaysDone) {
  std::filesystem::create_directories(home.path() / "quillora");
  // The name and the quillora folder matter: this file is the one difference from the test above,
  // and it turns "Failed to get library" into "done".
  std::filesystem::copy_file(kClips, home.path() / "quillora" / "quillora-eiken-1-01.quillora.zip");
  auto host = start();
  auto reply = host.post("return_error", Json::object());
  ASSERT_EQ(reply.status, 400);
  // Success still ends in status 400, so the message is what tells the two outcomes apart.
  EXPECT_EQ(reply.json(), Json({{"name", "Generic"}, {"message", "done"}}));
  // The silent output takes the clip as a device would; a clip it could not
  // decode would have been reported here.
  auto played = host.post("play", {{"req", {{"library_path", kClips.string()}, {"sentence_id", "mp3"}}}});
  EXPECT_EQ(played.status, 200) << played.body;
  EXPECT_EQ(played.json(), Json::object());
  // This looks at everything written so far, so it covers the clip of return_error as well as the
  // one played here.
  EXPECT_EQ(host.stderr_text().find("audio:"), std::string::npos) << host.stderr_text();
}

}  // namespace
}  // namespace quillora
