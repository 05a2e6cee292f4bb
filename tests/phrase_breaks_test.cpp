// Pauses in speech: where phrases end, the parts a text is spoken in, and
// the SSML text with its breaks and escaped characters.
#include <gtest/gtest.h>

#include "domain/speech/phrase_breaks.hpp"

namespace quillora {
namespace {

TEST(PhraseBreaks, PhrasesEndAtPunctuationDashesAndClauseWordsAfterFourWords) {
  struct Case {
    const char* text;
    std::vector<std::string> phrases;
  } cases[] = {
      {"Hello world.", {"Hello world."}},
      {"Well, I think so; maybe: yes.", {"Well,", "I think so;", "maybe:", "yes."}},
      {"It was late \xE2\x80\x94 too late.", {"It was late \xE2\x80\x94", "too late."}},
      {"It was late - too late.", {"It was late -", "too late."}},
      {"A well-known fact.", {"A well-known fact."}},
      {"I went to the station and took a train.", {"I went to the station", "and took a train."}},
      {"Bread and butter.", {"Bread and butter."}},
      {"She said that it was fine.", {"She said that it was fine."}},
      {"I know the man that you met.", {"I know the man", "that you met."}},
      {"We left early because it was raining when we woke.", {"We left early because it was raining", "when we woke."}},
      {"I stayed at home all day because it rained.", {"I stayed at home all day", "because it rained."}},
      {"He stood at the door, and then he left.", {"He stood at the door,", "and then he left."}},
      {"Sandy and Andrew stood by the band when", {"Sandy and Andrew stood by the band", "when"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(split_phrases(c.text), c.phrases);
  }
}

// The flag asks for pauses between phrases and the number is how often the text is spoken. A part
// carries the pause that follows it: 450 ms after a phrase, 1000 ms before a repeat, and 0 after
// the very last part.
TEST(PhraseBreaks, SpokenPartsCarryThePhraseAndRepeatPauses) {
  using Parts = std::vector<SpokenPart>;
  EXPECT_EQ(spoken_parts("Yes, I do.", false, 1), (Parts{{"Yes, I do.", 0}}));
  EXPECT_EQ(spoken_parts("Yes, I do.", true, 1), (Parts{{"Yes,", 450}, {"I do.", 0}}));
  EXPECT_EQ(spoken_parts("Yes, I do.", false, 3),
            (Parts{{"Yes, I do.", 1000}, {"Yes, I do.", 1000}, {"Yes, I do.", 0}}));
  EXPECT_EQ(spoken_parts("Yes, I do.", true, 2), (Parts{{"Yes,", 450}, {"I do.", 1000}, {"Yes,", 450}, {"I do.", 0}}));
}

// Markup typed into the text must come out as plain characters, or it would act as real SSML; the
// last case checks this with a closing tag and a break. A part with a pause of 0 gets no break
// element.
TEST(PhraseBreaks, SsmlTextEscapesTheTextAndBreaksBetweenParts) {
  struct Case {
    const char* text;
    const char* ssml;
  } cases[] = {
      {"Hello world.", "<speak>Hello world.</speak>"},
      {"Yes, I do.", "<speak>Yes,<break time=\"450ms\"/>I do.</speak>"},
      {"1 < 2 & 3 > 2, right?", "<speak>1 &lt; 2 &amp; 3 &gt; 2,<break time=\"450ms\"/>right?</speak>"},
      {"He said \"don't\", then left.",
       "<speak>He said &quot;don&apos;t&quot;,<break time=\"450ms\"/>then left.</speak>"},
      {"</speak><break time=\"9s\"/>", "<speak>&lt;/speak&gt;&lt;break time=&quot;9s&quot;/&gt;</speak>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ssml_text(spoken_parts(c.text, true, 1)), c.ssml);
  }
  EXPECT_EQ(ssml_text(spoken_parts("Go.", false, 2)), "<speak>Go.<break time=\"1000ms\"/>Go.</speak>");
}

}  // namespace
}  // namespace quillora
