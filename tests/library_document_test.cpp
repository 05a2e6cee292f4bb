/*
 * Checks how a library document is read into a Library and written back as YAML and JSON. The
 * reading rules sit in a table of named cases, each run through parse_library and compared with
 * the exact JSON of the result or with a piece of the error text. Separate tests cover the error
 * position, the limit on alias expansion, and real files in a scratch directory. The writer is
 * checked by a round trip: its YAML must parse back to an equal Library.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "domain/library/library.hpp"

namespace quillora {
namespace {

// A document with one sentence whose fields are the given YAML lines.
std::string one_sentence(std::string_view sentence_lines) {
  return "title: T\ndescription: D\nsentence_infos:\n" + std::string(sentence_lines);
}

struct ReadCase {
  const char* name;
  std::string yaml;
  // On success: the JSON form of the library; on failure: text the Yaml error's debug text contains.
  std::string expected;
  // Last and defaulted, so that success rows can leave it out. A failure row must end in false, or
  // its error fragment would be compared as JSON.
  bool ok = true;
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

const std::string kOneSentenceJson = R"({"title":"T","description":"D","sentence_infos":[)";

// Scalars keep their spelling: 007 gives "007" and 1.50 gives "1.50". A null spelling such as ~ is
// ordinary text in text and translation, but unquoted in id or audio_path it means absent, as an
// empty id does; quoted, it is a present string. An empty description gives "" and an empty
// sentence_infos an empty list, though leaving either key out is an error.
std::vector<ReadCase> read_cases() {
  // Failure rows hold a fragment as debug() prints it, which is why the quotes around just text
  // carry a backslash. A repeated known key is refused even when optional, a repeated unknown one
  // is accepted. An empty list item counts as a sentence without fields and fails on text.
  return {
      {"AllFields",
       one_sentence("  - id: s1\n    text: Hello.\n    translation: こんにちは。\n    audio_path: a.mp3\n"),
       kOneSentenceJson + R"({"id":"s1","text":"Hello.","translation":"こんにちは。","audio_path":"a.mp3"}]})"},
      {"OptionalsLeftOutAreNull", one_sentence("  - text: a\n    translation: b\n"),
       kOneSentenceJson + R"({"id":null,"text":"a","translation":"b","audio_path":null}]})"},
      {"EmptyDescriptionIsEmptyText", "title: T\ndescription:\nsentence_infos: []\n",
       R"({"title":"T","description":"","sentence_infos":[]})"},
      {"EmptySentenceListValue", "title: T\ndescription: D\nsentence_infos:\n",
       R"({"title":"T","description":"D","sentence_infos":[]})"},
      {"ScalarsAsWritten", one_sentence("  - id: 007\n    text: true\n    translation: 1.50\n"),
       kOneSentenceJson + R"({"id":"007","text":"true","translation":"1.50","audio_path":null}]})"},
      {"NullSpellingsInTextsAreText", one_sentence("  - text: ~\n    translation: null\n"),
       kOneSentenceJson + R"({"id":null,"text":"~","translation":"null","audio_path":null}]})"},
      {"PlainNullSpellingsMakeOptionalsAbsent",
       one_sentence("  - {id: ~, text: a, translation: b, audio_path: null}\n"
                    "  - {id: Null, text: a, translation: b, audio_path: NULL}\n"
                    "  - {id: , text: a, translation: b}\n"),
       kOneSentenceJson + R"({"id":null,"text":"a","translation":"b","audio_path":null},)"
                          R"({"id":null,"text":"a","translation":"b","audio_path":null},)"
                          R"({"id":null,"text":"a","translation":"b","audio_path":null}]})"},
      {"QuotedOptionalsArePresent",
       one_sentence("  - id: \"null\"\n    text: a\n    translation: b\n    audio_path: ''\n"),
       kOneSentenceJson + R"({"id":"null","text":"a","translation":"b","audio_path":""}]})"},
      {"QuotedTildeIsPresent", one_sentence("  - id: '~'\n    text: a\n    translation: b\n"),
       kOneSentenceJson + R"({"id":"~","text":"a","translation":"b","audio_path":null}]})"},
      {"UnknownKeysIgnoredAtBothLevels",
       "title: T\nlevel: 3\ndescription: D\nextra: {nested: [1, 2]}\nsentence_infos:\n"
       "  - text: a\n    level: 2\n    translation: b\n    tags: [x, y]\n",
       kOneSentenceJson + R"({"id":null,"text":"a","translation":"b","audio_path":null}]})"},
      {"RepeatedUnknownKeysAreFine", "title: T\nx: 1\nx: 2\ndescription: D\nsentence_infos: []\n",
       R"({"title":"T","description":"D","sentence_infos":[]})"},
      {"TextsAreNotTrimmed", one_sentence("  - text: '  a  '\n    translation: \"b\\n\"\n"),
       kOneSentenceJson + R"({"id":null,"text":"  a  ","translation":"b\n","audio_path":null}]})"},
      {"AliasesAreFollowed",
       "title: &t Shared\ndescription: *t\nsentence_infos:\n  - &s {text: a, translation: b}\n  - *s\n",
       R"({"title":"Shared","description":"Shared","sentence_infos":[)"
       R"({"id":null,"text":"a","translation":"b","audio_path":null},)"
       R"({"id":null,"text":"a","translation":"b","audio_path":null}]})"},
      {"FlowStyleDocument", "{title: T, description: D, sentence_infos: [{text: a, translation: b}]}",
       kOneSentenceJson + R"({"id":null,"text":"a","translation":"b","audio_path":null}]})"},
      {"ByteOrderMarkIsSkipped", "\xEF\xBB\xBFtitle: T\ndescription: D\nsentence_infos: []\n",
       R"({"title":"T","description":"D","sentence_infos":[]})"},

      {"MissingTitle", "description: D\nsentence_infos: []\n", "missing field `title`", false},
      {"MissingDescription", "title: T\nsentence_infos: []\n", "missing field `description`", false},
      {"MissingSentenceInfos", "title: T\ndescription: D\n", "missing field `sentence_infos`", false},
      {"MissingText", one_sentence("  - translation: b\n"), "sentence_infos[0]: missing field `text`", false},
      {"MissingTranslation", one_sentence("  - text: a\n"), "missing field `translation`", false},
      {"EmptyListItem", one_sentence("  - text: a\n    translation: b\n  -\n"),
       "sentence_infos[1]: missing field `text`", false},
      {"DuplicateText", one_sentence("  - text: a\n    text: b\n    translation: c\n"), "duplicate field `text`",
       false},
      {"DuplicateTitle", "title: A\ntitle: B\ndescription: D\nsentence_infos: []\n", "duplicate field `title`", false},
      {"DuplicateOptional", one_sentence("  - id: a\n    id: b\n    text: a\n    translation: c\n"),
       "duplicate field `id`", false},
      {"TopLevelScalar", "just text\n", "invalid type: string \\\"just text\\\", expected struct Library", false},
      {"TopLevelSequence", "- a\n- b\n", "invalid type: sequence, expected struct Library", false},
      {"SentenceScalar", one_sentence("  - hello\n"), "expected struct SentenceInfo", false},
      {"SentenceListScalar", "title: T\ndescription: D\nsentence_infos: 3\n",
       "invalid type: integer `3`, expected a sequence", false},
      {"TextMapping", one_sentence("  - text: {a: 1}\n    translation: b\n"), "invalid type: map, expected a string",
       false},
      {"TitleSequence", "title: [a]\ndescription: D\nsentence_infos: []\n",
       "title: invalid type: sequence, expected a string", false},
      {"TwoDocuments", "title: T\ndescription: D\nsentence_infos: []\n---\ntitle: U\n", "more than one document",
       false},
      {"NoDocument", "# only a comment\n", "EOF while parsing a value", false},
      {"SyntaxError", "title: T\n description: D\n", "line: 2", false},
      {"UnknownAnchor", "title: *nowhere\ndescription: D\nsentence_infos: []\n", "unknown anchor", false},
  };
}

// Carries only the ReadCase parameter. The table runs as Rules/LibraryReading, so the plain tests
// named LibraryReading further down form a separate suite.
class LibraryReading : public testing::TestWithParam<ReadCase> {};

TEST_P(LibraryReading, FollowsTheDocumentRules) {
  const ReadCase& c = GetParam();
  auto library = parse_library(c.yaml);
  if (c.ok) {
    ASSERT_TRUE(library) << library.error().debug();
    // Comparing dumped text makes key order and explicit nulls part of the check.
    EXPECT_EQ(library->to_json().dump(), c.expected);
  } else {
    ASSERT_FALSE(library) << library->to_json().dump();
    EXPECT_EQ(library.error().kind(), Error::Kind::Yaml);
    EXPECT_NE(library.error().debug().find(c.expected), std::string::npos) << library.error().debug();
    EXPECT_TRUE(library.error().debug().starts_with("Yaml(")) << library.error().debug();
  }
}

// googletest builds test names from this string, so a new case needs a unique name of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rules, LibraryReading, testing::ValuesIn(read_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryReading, ErrorsSayWhere) {
  auto library = parse_library(one_sentence("  - text: a\n    translation: b\n  - translation: c\n"));
  ASSERT_FALSE(library);
  EXPECT_EQ(library.error().debug(), "Yaml(Error(\"sentence_infos[1]: missing field `text`\", line: 6, column: 5))");
}

TEST(LibraryReading, AliasExpansionIsBounded) {
  // Every alias repeats a large mapping: the work would grow with the square of the text.
  std::string yaml = "title: T\ndescription: D\nsentence_infos:\n  - &s {text: a, translation: b";
  // Distinct unknown keys, which the reader ignores, so only the amount of repetition can make the
  // document fail. Each of the 2000 aliases below would walk about 2000 keys, some four million in
  // all.
  for (int i = 0; i < 2000; ++i) yaml += ", k" + std::to_string(i) + ": v";
  yaml += "}\n";
  for (int i = 0; i < 2000; ++i) yaml += "  - *s\n";
  auto library = parse_library(yaml);
  ASSERT_FALSE(library);
  EXPECT_NE(library.error().debug().find("repetition limit exceeded"), std::string::npos);
}

// Gives each test an empty directory. SetUp removes the old one as well, because the name is fixed
// and an aborted run may have left files there.
class LibraryFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) / "library_document_test";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(LibraryFiles, TextThatIsNotUtf8IsAnIoError) {
  // The lengths are passed because the text holds zero bytes, and a plain conversion would stop at
  // the first. 18 is nine characters, "title: T" and the line break, at two bytes each.
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("t\0i\0t\0l\0e\0:\0 \0T\0\n\0", 18);
  // The second text is a complete library but for the byte E9, which in UTF-8 must be followed by
  // continuation bytes and here meets a line break.
  for (const std::string& content : {utf16, std::string("title: caf\xE9\ndescription: D\nsentence_infos: []\n")}) {
    ASSERT_TRUE(write_whole_file(dir_ / "bad.quillora.yaml", content));
    auto library = read_library_file(dir_ / "bad.quillora.yaml");
    ASSERT_FALSE(library);
    EXPECT_EQ(library.error().debug(),
              "Io(Custom { kind: InvalidData, error: \"stream did not contain valid UTF-8\" })");
  }
}

TEST_F(LibraryFiles, SampleIsWrittenAsTheWriterRendersIt) {
  ASSERT_TRUE(write_sample_library(dir_));
  auto text = read_whole_file(dir_ / "example.quillora.yaml");
  ASSERT_TRUE(text);
  // The bytes differ from the built-in text, yet the last check of this test requires both to
  // parse to equal libraries.
  EXPECT_NE(*text, sample_library_text());
  EXPECT_NE(text->find("audio_path: null"), std::string::npos) << *text;
  auto library = read_library_file(dir_ / "example.quillora.yaml");
  ASSERT_TRUE(library) << library.error().debug();
  EXPECT_EQ(library->title, "サンプルライブラリ");
  EXPECT_EQ(library->description, "");
  ASSERT_EQ(library->sentence_infos.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(library->sentence_infos[i].id, "s00" + std::to_string(i + 1));
    EXPECT_FALSE(library->sentence_infos[i].audio_path);
  }
  EXPECT_EQ(library->sentence_infos[0].text, "Thank you for downloading this app called Quillora.");
  EXPECT_EQ(library->sentence_infos[4].translation,
            "このアプリケーションがあなたの英語力向上に役立つことを願っています。");
  EXPECT_EQ(*library, *parse_library(sample_library_text()));
}

TEST(LibraryWriting, ReadsBackEveryText) {
  Library library{"null", "", {}};
  // Written bare, such texts could come back as something else: #x as a comment, *b as an alias,
  // a: b as a mapping, padded text without its spaces.
  for (std::string text : {"007", "true", "~", "", "a: b", "- x", "#x", "two\nlines", "  padded  ", "'quoted'",
                           "\"double\"", "日本語のテキスト", "tab\there", "1.5e3", "yes", "[x]", "{y}", "&a", "*b"}) {
    // The same text fills all four fields, so the optional ones are tested too: ~ and the empty
    // string must come back as present values, not as absent.
    library.sentence_infos.push_back({text, text, text, text});
  }
  // The opposite case: absent optionals must stay absent.
  library.sentence_infos.push_back({std::nullopt, "plain", "訳", std::nullopt});
  auto yaml = library_to_yaml(library);
  ASSERT_TRUE(yaml) << yaml.error().debug();
  auto back = parse_library(*yaml);
  ASSERT_TRUE(back) << back.error().debug() << "\n" << *yaml;
  EXPECT_EQ(*back, library) << *yaml;
}

TEST(LibraryJson, EveryKeyInDeclarationOrder) {
  // With id absent and audio_path empty, the expected text shows null and "" side by side; the two
  // must stay distinct.
  Library library{"T", "", {{std::nullopt, "a", "b", ""}}};
  EXPECT_EQ(
      library.to_json().dump(),
      R"({"title":"T","description":"","sentence_infos":[{"id":null,"text":"a","translation":"b","audio_path":""}]})");
}

}  // namespace
}  // namespace quillora
