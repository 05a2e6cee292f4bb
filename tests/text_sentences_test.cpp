// The learner's text as a library's sentences: English sentence breaks with
// abbreviations, white space, TAB translations and a second text of
// translations; text files in the encodings learners have; file names from titles.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "domain/library/library_file_name.hpp"
#include "domain/library/text_sentences.hpp"
#include "formats/text/sentence_breaks.hpp"
#include "formats/text/text_encoding.hpp"

namespace quillora {
namespace {

// One input text and the sentences expected from it, in order; an empty list means the text must
// yield no sentence.
struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> sentences;
};

// A full stop after an abbreviation is judged by the abbreviation and by what follows. "Mr." never
// ends a sentence here, though a capital comes next; "U.S. now" goes on because of the small
// letter; "p.m. He" ends one. A single line break counts as a space, while a blank line closes the
// sentence even without punctuation, as after "Chapter One".
TEST(SplitSentences, EndsSentencesWhereEnglishDoesNotAtAbbreviationsOrNumbers) {
  const std::vector<SplitCase> cases = {
      {"abbreviations, money and times",
       "Mr. Smith paid $3.50 at 5 p.m. He left.",
       {"Mr. Smith paid $3.50 at 5 p.m.", "He left."}},
      {"one abbreviated sentence", "Mr. Smith paid $3.50 at 5 p.m.", {"Mr. Smith paid $3.50 at 5 p.m."}},
      {"titles and places",
       "Dr. Brown lives in the U.S. now. She likes it.",
       {"Dr. Brown lives in the U.S. now.", "She likes it."}},
      {"questions, exclamations and quotes",
       "\"Are you there?\" she asked. Yes! I am.",
       {"\"Are you there?\" she asked.", "Yes!", "I am."}},
      {"decimals and versions",
       "Pi is 3.14159 roughly. Version 2.0 is out.",
       {"Pi is 3.14159 roughly.", "Version 2.0 is out."}},
      {"ellipsis and a closing bracket", "Wait... (Really.) Go on.", {"Wait...", "(Really.)", "Go on."}},
      {"white space collapses", "  One\u2003 two   three.\n\nFour\u00a0 five.  ", {"One two three.", "Four five."}},
      {"a hard-wrapped paragraph splits at its sentences",
       "This sentence is\nwrapped over lines. And this\none too.",
       {"This sentence is wrapped over lines.", "And this one too."}},
      {"a blank line ends a paragraph without punctuation",
       "Chapter One\n\nIt was late.",
       {"Chapter One", "It was late."}},
      {"CRLF line breaks", "First line\r\ngoes on.\r\n\r\nSecond.", {"First line goes on.", "Second."}},
      {"nothing but white space", " \n\t\r\n ", {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> got;
    // With nullopt there is no second text of translations; only the sentence text is compared
    // here, the translations have a test of their own.
    for (const TextSentence& s : sentences_from_text(c.text, std::nullopt)) got.push_back(s.text);
    EXPECT_EQ(got, c.sentences);
  }
}

TEST(SplitSentences, TakesTranslationsFromTabLinesOrFromASecondText) {
  // The first TAB parts a sentence from its translation, and white space is trimmed and collapsed
  // on the translation's side too. The last line has nothing before its TAB, so it gives no
  // sentence at all.
  EXPECT_EQ(sentences_from_text("Good morning.\tおはよう。\nSee you.\t  また  ね。\n\tonly Japanese\n", std::nullopt),
            (std::vector<TextSentence>{{"Good morning.", "おはよう。"}, {"See you.", "また ね。"}}));
  // The second text fills the sentences in order, blank lines skipped; extra lines are left over.
  EXPECT_EQ(sentences_from_text("One. Two. Three.", "一。\n\n二。"),
            (std::vector<TextSentence>{{"One.", "一。"}, {"Two.", "二。"}, {"Three.", ""}}));
  // When both sources are given, the second text wins: いち and に from the TAB lines give way to 一。
  // and 二。. Its third line finds no sentence and is dropped, and its CRLF endings leave no stray
  // character in the translations.
  EXPECT_EQ(sentences_from_text("One.\tいち\nTwo.\tに", "一。\r\n二。\r\n三。"),
            (std::vector<TextSentence>{{"One.", "一。"}, {"Two.", "二。"}}));
  // An empty second text is accepted like a missing one: the sentence stays, with an empty
  // translation.
  EXPECT_EQ(sentences_from_text("One.", ""), (std::vector<TextSentence>{{"One.", ""}}));
}

// The bytes of a UTF-8 text in another encoding, through the C library's converter.
std::string encoded(const std::string& utf8, const char* encoding) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open(encoding, "UTF-8");
  // Failure is reported as -1 cast to the handle type, not as null. The check is an EXPECT because
  // gtest's ASSERT macros return without a value, which a function returning a string cannot do.
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  // Four output bytes for each input byte, plus eight spare, leave enough room for the encodings
  // used below, so a single iconv call converts the whole text.
  std::string out(utf8.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size(), out_left = out.size();
  char* to = out.data();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), static_cast<std::size_t>(-1));
  iconv_close(cd);
  // iconv moves its pointers and counts out_left down as it writes, so the size less out_left is
  // the number of bytes produced; the unused zero bytes are cut off.
  out.resize(out.size() - out_left);
  return out;
}

TEST(DecodeText, ReadsByteOrderMarksUtf8AndDetectedLegacyEncodings) {
  const std::string japanese =
      "1\n00:00:01,000 --> 00:00:03,000\nこんにちは、今日はいい天気ですね。\n\n2\n00:00:04,000 --> "
      "00:00:06,000\n明日は雨が降るそうです。傘を持って行きましょう。\n";
  // The curly quotes and the long dash matter: Windows-1252 has them at bytes 0x80 to 0x9F, where
  // ISO-8859-1 has control characters. The accented letters become single bytes that do not form
  // valid UTF-8 here.
  const std::string western =
      "It\u2019s a caf\u00e9 \u2014 \u201cquoted\u201d, na\u00efve and r\u00e9sum\u00e9.\n"
      "Their fianc\u00e9e said the cr\u00e8me br\u00fbl\u00e9e was d\u00e9licieuse.\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // For the two UTF-16 cases the mark U+FEFF is put in front before the conversion, since a
  // converter with a named byte order adds none itself. The expected text never contains the mark,
  // so decoding has to strip it.
  const std::vector<Case> cases = {
      {"UTF-8", japanese, japanese},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + japanese, japanese},
      {"UTF-16LE with a byte-order mark", encoded("\uFEFF" + japanese, "UTF-16LE"), japanese},
      {"UTF-16BE with a byte-order mark", encoded("\uFEFF" + japanese, "UTF-16BE"), japanese},
      {"Shift_JIS", encoded(japanese, "SHIFT_JIS"), japanese},
      {"EUC-JP", encoded(japanese, "EUC-JP"), japanese},
      {"Windows-1252", encoded(western, "WINDOWS-1252"), western},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_text(c.bytes);
    ASSERT_TRUE(decoded) << decoded.error().debug();
    // The encoding that was chosen is printed on a mismatch, which tells a wrong guess from a
    // wrong conversion.
    EXPECT_EQ(decoded->text, c.text) << decoded->encoding;
  }
}

TEST(DecodeText, RefusesBinaryFiles) {
  // The lengths are passed explicitly because each sample contains a NUL, at which a std::string
  // made from the bare literal would end. The third is otherwise plain ASCII, so the NUL alone
  // must be enough for a refusal.
  for (std::string bytes : {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                            std::string("ID3\x04\0\0\0\0\x01\x7f", 10), std::string("text\0with a NUL", 15)}) {
    SCOPED_TRACE(bytes);
    auto decoded = decode_text(bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().kind(), Error::Kind::Io);
  }
}

TEST(LibraryFileName, MakesTitlesSafeAndRefusesTitlesThatLeaveNothing) {
  struct Case {
    std::string title;
    std::optional<std::string> stem;
  };
  // Characters that file names cannot hold on some systems, and control characters including DEL,
  // become one underscore each, so "\x01\x7f" ends up as "__". Dots and spaces are stripped from
  // the front in whatever mix they come, while a dot inside the title stays. A title with nothing
  // left gives nullopt, not an empty name.
  const std::vector<Case> cases = {
      {"My Podcast", "My Podcast"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\x01\x7f", "tab_here__"},
      {"..hidden.title", "hidden.title"},
      {"  . spaced  ", "spaced"},
      {"ニュース 第1回", "ニュース 第1回"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"...", std::nullopt},
      {". . .", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(library_file_stem(c.title), c.stem);
  }
  // A long title is cut at a character, within a file name's 255 bytes with room to number it.
  std::string long_title;
  // Each 語 takes three bytes in UTF-8, so the title is 300 bytes long and has to be cut. At the
  // limit of 180 bytes 60 characters fit; a size that is not a multiple of three would mean a
  // character cut in half.
  for (int i = 0; i < 100; ++i) long_title += "語";
  auto stem = library_file_stem(long_title);
  ASSERT_TRUE(stem);
  EXPECT_LE(stem->size(), 180u);
  EXPECT_EQ(stem->size() % 3, 0u);
  // The number 1 stands for the plain name and adds no suffix; a higher number goes in brackets
  // before the extension.
  EXPECT_EQ(numbered_file_name("T", 1, ".quillora.zip"), "T.quillora.zip");
  EXPECT_EQ(numbered_file_name("T", 3, ".quillora.zip"), "T (3).quillora.zip");
}

}  // namespace
}  // namespace quillora
