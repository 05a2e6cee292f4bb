// Libraries made in the application through the command table: the new file
// in the library root is an ordinary library that the scan lists under the
// path create_library answered, names never replace a file, and a refused or
// failed creation leaves the root as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "base/files.hpp"
#include "commands/bridge.hpp"
#include "domain/library/library_creation.hpp"
#include "domain/settings/config.hpp"
#include "support/desktop_app.hpp"
#include "support/fake_app_handle.hpp"
#include "support/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::FakeAppHandle;
using testing::TempDir;

class LibraryCreationCommands : public ::testing::Test {
 protected:
  // The app is built from config_dir, which is why that member is declared before it. The
  // constructor uses EXPECT because the return inside ASSERT is not allowed in a constructor.
  LibraryCreationCommands() : app(config_dir.path()) {
    EXPECT_TRUE(ConfigImpl(root.path().string(), std::nullopt).write_to_file(config_dir / "config.json"));
    // The registry and the test hold the same LibraryCreation, so a test can start a creation by
    // hand and the commands will see it as running.
    app.registry().manage(creation);
  }

  Outcome call(const std::string& command, Json args) { return testing::call(app, command, std::move(args)); }

  // A null media_path asks for a library made from text alone.
  static Json text_request(const std::string& title, Json sentences) {
    return {{"req", {{"title", title}, {"sentences", std::move(sentences)}, {"media_path", nullptr}}}};
  }

  // Lists whatever is in the root, not just libraries, so a half-written file under any name would
  // show up. The set makes the result independent of the order in which the folder is read.
  std::set<std::string> files_in_root() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  TempDir config_dir, root;
  FakeAppHandle app;
  std::shared_ptr<LibraryCreation> creation = std::make_shared<LibraryCreation>();
};

TEST_F(LibraryCreationCommands, SplitTextAnswersTheSentencesWithTheirTranslations) {
  // The periods in "Mr.", "3.50" and "5 p.m." are the hard part. Only the one before "He" ends a
  // sentence, which leaves two sentences for the two lines of translations.
  auto outcome = call("split_text_into_sentences",
                      {{"req", {{"text", "Mr. Smith paid $3.50 at 5 p.m. He left."}, {"translations", "一\n二"}}}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(outcome->dump(), Json::parse(R"({"sentences": [{"text": "Mr. Smith paid $3.50 at 5 p.m.",
      "translation": "一"}, {"text": "He left.", "translation": "二"}]})")
                                 .dump());
  // Without separate translations, a tab within the line divides the sentence from its
  // translation.
  outcome = call("split_text_into_sentences", {{"req", {{"text", "A.\tあ"}, {"translations", nullptr}}}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ((*outcome)["sentences"][0]["translation"], "あ");
}

TEST_F(LibraryCreationCommands, ReadsATextFileInItsEncoding) {
  // The length is given because the text contains zero bytes; without it the string would end
  // after the H, with three of its eight bytes. FF FE is the byte order mark of little-endian
  // UTF-16 and does not appear in the text that is read.
  ASSERT_TRUE(write_whole_file(config_dir / "utf16.txt", std::string("\xFF\xFEH\0i\0.\0", 8)));
  auto outcome = call("read_text_file", {{"req", {{"path", (config_dir / "utf16.txt").string()}}}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(outcome->dump(), R"({"text":"Hi.","encoding":"UTF-16LE"})");
  outcome = call("read_text_file", {{"req", {{"path", (config_dir / "missing.txt").string()}}}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
}

TEST_F(LibraryCreationCommands, WritesAYamlLibraryThatTheScanListsUnderTheAnsweredPath) {
  // The colon cannot stay in the file name and becomes an underscore, while the title keeps it.
  // The sentence "true" would be read back as a boolean if it were written to YAML without quotes.
  auto outcome = call("create_library", text_request("My: Text", Json::parse(R"([
      {"text": "Hello there.", "translation": "こんにちは。"},
      {"text": "true", "translation": "", "start_ms": null}])")));
  ASSERT_TRUE(outcome) << outcome.error().dump();
  const std::string path = (root / "My_ Text.quillora.yaml").string();
  EXPECT_EQ(outcome->dump(), Json({{"path", path}}).dump());
  EXPECT_EQ(files_in_root(), std::set<std::string>{"My_ Text.quillora.yaml"});

  // Reading the file back with the ordinary scan shows that it is valid, and that the path
  // answered above is the one the page will find in the list.
  auto scan = call("load_library_files", {{"req", Json::object()}});
  ASSERT_TRUE(scan) << scan.error().dump();
  ASSERT_EQ((*scan)["library_with_metas"].size(), 1u);
  EXPECT_EQ((*scan)["warnings"].size(), 0u);
  const Json& listed = (*scan)["library_with_metas"][0];
  EXPECT_EQ(listed["path"], path);
  EXPECT_EQ(listed["filetype"], "file");
  // The ids come from the position of each sentence, and the empty translation stays an empty
  // string.
  EXPECT_EQ(listed["library"].dump(), Json::parse(R"({"title": "My: Text", "description": "", "sentence_infos": [
      {"id": "s001", "text": "Hello there.", "translation": "こんにちは。", "audio_path": null},
      {"id": "s002", "text": "true", "translation": "", "audio_path": null}]})")
                                          .dump());
}

TEST_F(LibraryCreationCommands, NeverReplacesAFileButNumbersTheNewName) {
  // These files hold no library at all. Their names alone make "Notes" and "Notes (2)" taken, so
  // the new files must become (3) and then (4).
  ASSERT_TRUE(write_whole_file(root / "Notes.quillora.yaml", "kept"));
  ASSERT_TRUE(write_whole_file(root / "Notes (2).quillora.yaml", "kept too"));
  const Json sentences = Json::parse(R"([{"text": "One.", "translation": ""}])");
  auto third = call("create_library", text_request("Notes", sentences));
  ASSERT_TRUE(third) << third.error().dump();
  EXPECT_EQ((*third)["path"], (root / "Notes (3).quillora.yaml").string());
  auto fourth = call("create_library", text_request("Notes", sentences));
  ASSERT_TRUE(fourth) << fourth.error().dump();
  EXPECT_EQ((*fourth)["path"], (root / "Notes (4).quillora.yaml").string());
  EXPECT_EQ(read_whole_file(root / "Notes.quillora.yaml").value(), "kept");
  EXPECT_EQ(read_whole_file(root / "Notes (2).quillora.yaml").value(), "kept too");
}

TEST_F(LibraryCreationCommands, RefusedRequestsLeaveTheRootAsItWas) {
  struct Case {
    const char* name;
    Json args;
  };
  const Json one = Json::parse(R"([{"text": "One.", "translation": ""}])");
  // A title of only spaces and dots is refused like an empty one, and a sentence whose text is a
  // single space counts as having no text.
  const std::vector<Case> cases = {
      {"empty title", text_request("", one)},
      {"dots only", text_request(" ... ", one)},
      {"no sentences", text_request("T", Json::array())},
      {"a sentence without text", text_request("T", Json::parse(R"([{"text": " ", "translation": "x"}])"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto outcome = call("create_library", c.args);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error()["name"], "Generic");
    EXPECT_FALSE(outcome.error()["message"].get<std::string>().empty());
    // Checked after each case, so a file left behind is blamed on the request that caused it.
    EXPECT_TRUE(files_in_root().empty());
  }
  // Sentences given as a string fail while the request is being read, before the command runs. The
  // error is then a bare string and not an object with a name.
  auto malformed = call("create_library", {{"req", {{"title", "T"}, {"sentences", "One."}}}});
  ASSERT_FALSE(malformed);
  EXPECT_TRUE(malformed.error().is_string());
}

TEST_F(LibraryCreationCommands, ARootThatCannotBeWrittenFailsAndLeavesNoFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  // The folder can still be listed but nothing can be created in it.
  std::filesystem::permissions(root.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto outcome = call("create_library", text_request("T", Json::parse(R"([{"text": "One.", "translation": ""}])")));
  // Write access is given back before the first ASSERT, which could otherwise leave the test while
  // the folder is still read-only.
  std::filesystem::permissions(root.path(), std::filesystem::perms::owner_all);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  EXPECT_TRUE(files_in_root().empty());
}

TEST_F(LibraryCreationCommands, ADiskThatFillsUpWhileWritingFailsAndLeavesNoFile) {
  Json sentences = Json::array();
  // 200 sentences of 38 characters make at least 7600 bytes, far more than the limit of 1024 set
  // below, so the write is sure to fail.
  for (int i = 0; i < 200; ++i)
    sentences.push_back({{"text", "A sentence long enough to fill a page."}, {"translation", ""}});
  Outcome outcome;
  {
    // The limit lives for this block only, so the checks that follow and their output are not
    // affected by it.
    testing::FileSizeLimit limit(1024);
    outcome = call("create_library", text_request("Full", sentences));
  }
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()["name"], "Generic");
  // The part that did fit must be removed again; otherwise the next scan would come across a
  // broken library.
  EXPECT_TRUE(files_in_root().empty());
}

TEST_F(LibraryCreationCommands, ASecondCreationIsRefusedWhileOneRunsAndProgressAnswers) {
  // The ticket stands for a running creation for as long as it is held. Holding it here gives a
  // creation in progress without a second thread or any timing.
  auto running = creation->start(7);
  ASSERT_TRUE(running);
  running->set_done(3);
  auto progress = call("library_creation_progress", Json::object());
  ASSERT_TRUE(progress) << progress.error().dump();
  EXPECT_EQ(progress->dump(), R"({"running":true,"done":3,"total":7})");

  // The request is valid, so the ticket is the only reason to refuse it.
  auto second = call("create_library", text_request("T", Json::parse(R"([{"text": "One.", "translation": ""}])")));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error()["message"], std::string(kCreationBusy));
  EXPECT_TRUE(files_in_root().empty());

  // Cancelling sets a request to stop that the holder of the ticket can read. It does not take the
  // ticket away.
  auto cancel = call("cancel_library_creation", Json::object());
  ASSERT_TRUE(cancel) << cancel.error().dump();
  EXPECT_EQ(cancel->dump(), "{}");
  EXPECT_TRUE(running->cancelled());
  // Dropping the ticket is what ends the creation and makes the progress report that nothing is
  // running.
  running.reset();
  progress = call("library_creation_progress", Json::object());
  ASSERT_TRUE(progress);
  EXPECT_EQ((*progress)["running"], false);
  // The ticket's end clears the request to stop: the next creation starts afresh.
  auto next = creation->start(1);
  ASSERT_TRUE(next);
  EXPECT_FALSE(next->cancelled());
}

TEST(OpenFileDialog, OffersTheFiltersThePageGives) {
  FakeAppHandle app(std::nullopt);
  const Dispatcher dispatcher = make_application_dispatcher();
  std::vector<FileFilter> offered;
  FileDialogs dialogs;
  dialogs.pick_file = [&](const std::vector<FileFilter>& filters,
                          std::function<void(std::optional<std::string>)> done) {
    offered = filters;
    done("/media/talk.mp4");
  };
  Bridge bridge(dispatcher, app, nullptr, dialogs);
  Outcome answer;
  // Of the five filters two remain. Those whose extensions are a string, that have no name or that
  // list no extensions are dropped whole; in the others only the bad entries go, the empty string
  // and the number 3. "MP4" keeps its capitals.
  bridge.call(std::string(kPickFolderFunction), Json::parse(R"({"options": {"directory": false, "filters": [
      {"name": "音声・動画", "extensions": ["mp3", "MP4", ""]},
      {"name": "bad", "extensions": "srt"}, {"extensions": ["vtt"]}, {"name": "empty", "extensions": []},
      {"name": "字幕", "extensions": ["srt", "vtt", 3]}]}})"),
              nullptr, [&](Outcome outcome) { answer = std::move(outcome); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "/media/talk.mp4");
  EXPECT_EQ(offered, (std::vector<FileFilter>{{"音声・動画", {"mp3", "MP4"}}, {"字幕", {"srt", "vtt"}}}));
  bridge.call(std::string(kPickFolderFunction), Json::parse(R"({"options": {"directory": false}})"), nullptr,
              [&](Outcome outcome) { answer = std::move(outcome); });
  // The list still held two filters from the first call, so finding it empty shows that the dialog
  // was opened again and given none.
  EXPECT_TRUE(offered.empty());
}

TEST(SentenceIds, HaveOneWidthPerLibraryThreeDigitsAtLeast) {
  // The first argument counts from zero and the second is the size of the library, whose digits
  // set the width, with three as the minimum. Index 0 gives "s001" among 5 sentences but "s0001"
  // among 1000, so ids within one library sort as text in their order.
  EXPECT_EQ(sentence_id(0, 5), "s001");
  EXPECT_EQ(sentence_id(998, 999), "s999");
  EXPECT_EQ(sentence_id(0, 1000), "s0001");
  EXPECT_EQ(sentence_id(999, 1000), "s1000");
  EXPECT_EQ(sentence_id(12344, 12345), "s12345");
}

}  // namespace
}  // namespace quillora
