// Subtitles read as a recording's sentences: SRT and WebVTT with their blocks
// and markup, sound descriptions and speaker labels, rolling captions, the
// joining of cues into sentences and the matching of translations by time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.hpp"
#include "domain/library/subtitle_sentences.hpp"
#include "formats/subtitles/subtitle_cues.hpp"
#include "support/desktop_app.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

using testing::TempDir;

// The cases mark the edges of each removal. A bracketed "(laughs)" goes when it is the whole line
// or opens it, and "(APPLAUSE)" goes in mid-sentence, but the lower-case "(really)" there is
// speech and stays. "NARRATOR:" is cut as a label, while the colon in "10:30" must not be taken
// for one. An entity that is not known stays as written.
TEST(SubtitleText, LosesMarkupEntitiesSoundDescriptionsAndSpeakerLabels) {
  struct Case {
    std::string line;
    std::string plain;
  };
  // An empty `plain` means the whole line was sound, not speech; the cue reader relies on this to
  // drop such lines.
  const std::vector<Case> cases = {
      {"<i>Hello</i>, <b>world</b> <u>!</u>", "Hello, world !"},
      {"<font color=\"#ffff00\">Yellow</font> text", "Yellow text"},
      {"<c.yellow.bg_blue>Styled</c> and <lang en-GB>colour</lang>", "Styled and colour"},
      {"<v Roger Bingham>We are in New York City", "We are in New York City"},
      {"we<00:00:01.200><c> are</c><00:00:01.500><c> here</c>", "we are here"},
      {"<ruby>漢<rt>かん</rt>字<rp>(</rp><rt>じ</rt><rp>)</rp></ruby>です", "漢字です"},
      {"{\\an8}Top of the screen", "Top of the screen"},
      {"Tom &amp; Jerry &lt;3 &quot;cheese&quot; &#39;n&#x27; &nbsp;more&hellip;",
       "Tom & Jerry <3 \"cheese\" 'n' more…"},
      {"&unknown; stays & so does a lone ampersand", "&unknown; stays & so does a lone ampersand"},
      {"[MUSIC]", ""},
      {"(laughs)", ""},
      {"♪ la la la ♪", ""},
      {"♪ singing to the end", ""},
      {"[John] Where were you?", "Where were you?"},
      {"(laughs) Right, sure.", "Right, sure."},
      {"That was (APPLAUSE) great.", "That was great."},
      {"I (really) mean it.", "I (really) mean it."},
      {">> NARRATOR: It began at 10:30 sharp.", "It began at 10:30 sharp."},
      {"- Who's there? [door creaks]", "Who's there?"},
      {"Meet at 10:30 today.", "Meet at 10:30 today."},
  };
  for (const Case& c : cases) {
    // Names the input line in a failure, which would otherwise point at the same source line for
    // every case.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(plain_subtitle_text(c.line), c.plain);
  }
}

// Keeps the text and drops the times, so the line structure can be compared in one step and the
// times checked apart.
std::vector<std::vector<std::string>> lines_of(const SubtitleCues& read) {
  std::vector<std::vector<std::string>> out;
  for (const SubtitleCue& cue : read.cues) out.push_back(cue.lines);
  return out;
}

TEST(SubtitleCues, ReadsSrtAndWebVttWithTheirBlocks) {
  // Four blocks with CRLF line ends: one with two lines of text, one without a number, one whose
  // only line is a sound description, and one whose start time cannot be read. Just the first two
  // give cues.
  const std::string srt =
      "1\r\n00:00:01,000 --> 00:00:02,500\r\nFirst line\r\nsecond line\r\n\r\n"
      "00:00:03,000 --> 00:00:04,000\r\nNo cue number.\r\n\r\n"
      "3\r\n00:00:05,000 --> 00:00:06,000\r\n[MUSIC]\r\n\r\n"
      "4\r\n00:00:xx,000 --> 00:00:07,000\r\nBad time.\r\n";
  SubtitleCues read = read_subtitle_cues(srt);
  EXPECT_EQ(lines_of(read), (std::vector<std::vector<std::string>>{{"First line", "second line"}, {"No cue number."}}));
  // Stops the test here if the count is wrong, since the lines below index into the cues.
  ASSERT_EQ(read.cues.size(), 2u);
  EXPECT_EQ(read.cues[0].start_ms, 1000);
  EXPECT_EQ(read.cues[0].end_ms, 2500);
  // Counts the block with "xx" in its time. The [MUSIC] block has good times and vanishes without
  // being counted.
  EXPECT_EQ(read.unreadable_timings, 1u);

  // The comment block holds an arrow in its text, which must not be taken for a timing line. The
  // first cue has an identifier above its times and settings after them; neither may reach the
  // text.
  const std::string vtt =
      "WEBVTT - a title\n\n"
      "NOTE a comment\nover two lines --> with an arrow\n\n"
      "STYLE\n::cue { color: red }\n\n"
      "REGION\nid:fred width:40%\n\n"
      "intro\n00:01.000 --> 00:02.000 align:start position:10%\nShort time form\n\n"
      "01:00:00.250 --> 01:00:01.5\n<v Bob>Hours and a short fraction\n";
  read = read_subtitle_cues(vtt);
  EXPECT_EQ(lines_of(read),
            (std::vector<std::vector<std::string>>{{"Short time form"}, {"Hours and a short fraction"}}));
  ASSERT_EQ(read.cues.size(), 2u);
  EXPECT_EQ(read.cues[0].start_ms, 1000);
  // One hour is 3,600,000 ms, plus 250.
  EXPECT_EQ(read.cues[1].start_ms, 3600250);
  // The fraction is read as a decimal, so "1.5" is 1,500 ms and not 1,005: 3,600,000 + 1,500.
  EXPECT_EQ(read.cues[1].end_ms, 3601500);
  // Text without any timing line gives an empty list here; it is the command that turns this into
  // an error.
  EXPECT_TRUE(read_subtitle_cues("just some text\nwithout times\n").cues.empty());
}

TEST(SubtitleCues, ReadsRollingCaptionsOnce) {
  // Automatic captions: each cue repeats the line the one before ended with,
  // with short in-between cues that hold only that line.
  const std::string vtt =
      "WEBVTT\n\n"
      "00:00:00.000 --> 00:00:02.000\nso today we are going\n\n"
      "00:00:02.000 --> 00:00:02.010\nso today we are going\n\n"
      "00:00:02.010 --> 00:00:04.000\nso today we are going\nto talk about the weather\n\n"
      "00:00:04.000 --> 00:00:06.000\nto talk about the weather\nand the sea.\n";
  // The second cue only repeats and disappears; the third and fourth each lose their repeated
  // first line. Four cues become three, with each line kept once.
  EXPECT_EQ(lines_of(read_subtitle_cues(vtt)),
            (std::vector<std::vector<std::string>>{
                {"so today we are going"}, {"to talk about the weather"}, {"and the sea."}}));
}

SubtitleCue cue(std::int64_t start, std::int64_t end, std::string text) { return {start, end, {std::move(text)}}; }

TEST(JoinCues, JoinsUntilASentenceEndsAGapOpensOrThirtySecondsPass) {
  struct Case {
    const char* name;
    std::vector<SubtitleCue> cues;
    std::vector<TimedSentence> sentences;
  };
  // The gap runs from one cue's end to the next one's start: 2500 - 1000 = 1500 splits, 2499 -
  // 1000 = 1499 joins. The length runs from the first start to the last end: "c" brings it to
  // exactly 30,000 and still fits, "d" would make it 30,001 and starts a new sentence. Text left
  // without an end mark is still given out. The translation stays empty, as joining does not fill
  // it.
  const std::vector<Case> cases = {
      {"joined until the end mark",
       {cue(0, 1000, "This is"), cue(1200, 2000, "one sentence."), cue(2100, 3000, "Next.")},
       {{"This is one sentence.", "", 0, 2000}, {"Next.", "", 2100, 3000}}},
      {"every end mark, quotes and brackets after it",
       {cue(0, 500, "\"Really?\""), cue(600, 900, "Yes!"), cue(1000, 1500, "Well…"), cue(1600, 1900, "(So.)"),
        cue(2000, 2500, "“Quoted.”"), cue(2600, 3000, "end")},
       {{"\"Really?\"", "", 0, 500},
        {"Yes!", "", 600, 900},
        {"Well…", "", 1000, 1500},
        {"(So.)", "", 1600, 1900},
        {"“Quoted.”", "", 2000, 2500},
        {"end", "", 2600, 3000}}},
      {"a gap of 1.5 s ends it",
       {cue(0, 1000, "no end mark"), cue(2500, 3000, "after a pause")},
       {{"no end mark", "", 0, 1000}, {"after a pause", "", 2500, 3000}}},
      {"a gap just under 1.5 s does not",
       {cue(0, 1000, "no end mark"), cue(2499, 3000, "goes on.")},
       {{"no end mark goes on.", "", 0, 3000}}},
      {"never more than 30 s",
       {cue(0, 10000, "a"), cue(10000, 20000, "b"), cue(20000, 30000, "c"), cue(30000, 30001, "d")},
       {{"a b c", "", 0, 30000}, {"d", "", 30000, 30001}}},
      {"cues out of order are sorted, overlaps keep the longer end",
       {cue(2000, 3000, "second part."), cue(0, 2500, "First and")},
       {{"First and second part.", "", 0, 3000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(join_cues_into_sentences(c.cues), c.sentences);
  }
}

TEST(MatchTranslations, GivesEachSentenceTheCuesWhoseMiddleFallsInside) {
  std::vector<TimedSentence> sentences = {{"A.", "", 1000, 3000}, {"B.", "", 3000, 6000}};
  const std::vector<SubtitleCue> translations = {
      cue(800, 1400, "エー"),       // middle 1100: A
      cue(2000, 4200, "まだエー"),  // middle 3100: B, though it starts in A
      cue(4000, 5000, "ビー"),      // middle 4500: B
      cue(7000, 8000, "余り"),      // middle 7500: none
      cue(0, 1000, "前"),           // middle 500: none
  };
  // Three of the five cues find a sentence, so the result is not the number of cues placed. Here
  // both the sentences filled and the cues left over come to two.
  EXPECT_EQ(match_translations(sentences, translations), 2u);
  EXPECT_EQ(sentences[0].translation, "エー");
  // Cues that fall in the same sentence are joined with a space.
  EXPECT_EQ(sentences[1].translation, "まだエー ビー");
}

TEST(ReadSubtitlesCommand, AnswersSentencesWithTranslationsAndWarnings) {
  TempDir dir;
  // The file starts with a UTF-8 byte order mark, which must not spoil the first cue. The third
  // cue ends before it starts; its end is raised to its start, giving 5000 for both.
  ASSERT_TRUE(write_whole_file(dir / "en.srt",
                               "\xEF\xBB\xBF"
                               "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n2\n00:00:02,200 --> 00:00:03,000\nthere.\n\n"
                               "3\n00:00:05,000 --> 00:00:04,000\n<i>Backwards</i> end.\n"));
  ASSERT_TRUE(write_whole_file(dir / "ja.vtt",
                               "WEBVTT\n\n00:01.000 --> 00:03.000\nこんにちは。\n\n"
                               "00:09.000 --> 00:10.000\n余り\n"));
  ASSERT_TRUE(write_whole_file(dir / "none.srt", "no cues here\n"));
  // The length is given because the data starts with a zero byte: built from the literal alone,
  // the string would be empty.
  ASSERT_TRUE(write_whole_file(dir / "binary.srt", std::string("\0\1\2\3PK", 6)));
  testing::FakeAppHandle app(dir.path());
  auto outcome = testing::call(
      app, "read_subtitles",
      {{"req", {{"subtitle_path", (dir / "en.srt").string()}, {"translation_path", (dir / "ja.vtt").string()}}}});
  ASSERT_TRUE(outcome) << outcome.error().dump();
  // The first translation has its middle at 2000, inside 1000 to 3000. The second, at 9500, lies
  // in no sentence, so "Backwards end." keeps an empty translation.
  EXPECT_EQ((*outcome)["sentences"].dump(), Json::parse(R"([
      {"text": "Hello there.", "translation": "こんにちは。", "start_ms": 1000, "end_ms": 3000},
      {"text": "Backwards end.", "translation": "", "start_ms": 5000, "end_ms": 5000}])")
                                                .dump());
  ASSERT_EQ((*outcome)["warnings"].size(), 1u);

  // A readable file without cues, binary data and a file that was never written must each be
  // refused, not answered with an empty list.
  for (const char* bad : {"none.srt", "binary.srt", "missing.srt"}) {
    SCOPED_TRACE(bad);
    auto refused = testing::call(app, "read_subtitles",
                                 {{"req", {{"subtitle_path", (dir / bad).string()}, {"translation_path", nullptr}}}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error()["name"], "Generic");
  }
}

}  // namespace
}  // namespace quillora
