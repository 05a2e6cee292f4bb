// The voice list kept between starts: written whole, read back as written,
// and any file that is not such a list read as nothing kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "services/speech/kept_voices.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

TEST(KeptVoices, AreReadBackAsKeptIntoADirectoryMadeForThem) {
  testing::TempDir dir;
  // Neither cache nor app exists yet, so keeping the list has to create both levels.
  auto file = dir / "cache" / "app" / "speech-voices.json";
  // Between them the voices have no gender, each of the two genders, and names outside ASCII.
  std::vector<Voice> voices = {
      {"espeak-ng/English (America)", "English (America)", std::nullopt, "en-us"},
      {"espeak-ng/日本語", "日本語", Gender::Female, "ja"},
      {"other/Bass", "Bass", Gender::Male, "de"},
  };
  ASSERT_TRUE(keep_voices(file, voices));
  EXPECT_EQ(read_kept_voices(file), voices);

  // The second write replaces the three voices. Reading it gives an empty list and not nullopt,
  // which is kept for a file that is missing or unreadable as a list.
  ASSERT_TRUE(keep_voices(file, {}));
  EXPECT_EQ(read_kept_voices(file), std::vector<Voice>{}) << "an empty list is a list";
}

TEST(KeptVoices, AFileThatIsNotAListOfVoicesIsNothingKept) {
  testing::TempDir dir;
  EXPECT_EQ(read_kept_voices(dir / "missing.json"), std::nullopt);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "[{\"id\": "},
      {"an object", R"({"id": "a/A", "name": "A", "gender": null, "language": "en"})"},
      {"a field missing", R"([{"id": "a/A", "gender": null, "language": "en"}])"},
      {"a field of another type", R"([{"id": "a/A", "name": 1, "gender": null, "language": "en"}])"},
      {"an unknown gender", R"([{"id": "a/A", "name": "A", "gender": "Robot", "language": "en"}])"},
      {"one good voice beside a bad one", R"([{"id": "a/A", "name": "A", "language": "en"}, 3])"},
  };
  for (const auto& [what, text] : cases) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read. Truncating removes what the previous case left behind.
    std::ofstream(dir / "voices.json", std::ios::trunc) << text;
    EXPECT_EQ(read_kept_voices(dir / "voices.json"), std::nullopt) << what;
  }
}

}  // namespace
}  // namespace quillora
