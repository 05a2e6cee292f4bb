// The two tables behind the voice that speaks: the default-voice order over
// the voice lists a machine may have, and each output module's rate for a
// listening speed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "domain/speech/default_voice.hpp"
#include "services/speech/speech_rate.hpp"

namespace quillora {
namespace {

Voice voice(const std::string& id) { return Voice{id, id.substr(id.find('/') + 1), std::nullopt, "en-US"}; }

TEST(DefaultVoice, IsTheFirstInstalledVoiceOfTheOrderWhateverTheListingsOrder) {
  const Voice festival = voice("festival/cmu_us_slt_arctic_hts");
  const Voice flite = voice("flite/kal16");
  const Voice espeak = voice("espeak-ng/English (America)");
  const Voice british = voice("espeak-ng/English (Great Britain)");
  struct Case {
    const char* what;
    std::vector<Voice> installed;
    std::vector<Voice> candidates;
  };
  const std::vector<Case> cases = {
      {"all three", {british, espeak, flite, festival}, {festival, flite, espeak}},
      {"flite and espeak-ng", {espeak, british, flite}, {flite, espeak}},
      {"espeak-ng alone", {british, espeak}, {espeak}},
      {"none of them", {british, voice("fake/alice")}, {}},
      {"nothing listed", {}, {}},
      // Matched whole and byte for byte: another module's voice of the same name is not it.
      {"near misses", {voice("generic/kal16"), voice("flite/KAL16"), voice("espeak-ng/English")}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tts::default_voice_candidates(c.installed), c.candidates) << c.what;
    std::optional<Voice> first;
    if (!c.candidates.empty()) first = c.candidates.front();
    EXPECT_EQ(tts::default_voice(c.installed), first) << c.what;
  }
}

TEST(SpeechRate, EachModuleHasItsOwnMeasuredRatesWithinTheServicesRange) {
  struct Case {
    const char* module;
    int at_half_speed;  // the table's slowest point
    int at_0_72;        // between two points: interpolated
  };
  const std::vector<Case> cases = {
      {"espeak-ng", -93, -51},
      {"flite", -50, -19},
      {"festival", -100, -47},
      // The service's default module speaks when no voice was selected.
      {"", -93, -51},
      {"some-other-module", -93, -51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    EXPECT_EQ(ssip_rate_for_speed(c.module, 1.0), 0) << "the normal speed is the voice's normal rate";
    EXPECT_EQ(ssip_rate_for_speed(c.module, 0.5), c.at_half_speed);
    EXPECT_EQ(ssip_rate_for_speed(c.module, 0.72), c.at_0_72);
    EXPECT_EQ(ssip_rate_for_speed(c.module, 0.2), c.at_half_speed) << "below the slowest speed it stays there";
    EXPECT_EQ(ssip_rate_for_speed(c.module, 1.5), 0) << "above the normal speed it stays there";
    // Slower speeds never get a faster rate (flite's 50 steps are fewer than the hundredths).
    int previous = 0;
    for (int hundredths = 100; hundredths >= 50; --hundredths) {
      int rate = ssip_rate_for_speed(c.module, hundredths / 100.0);
      EXPECT_LE(rate, previous) << hundredths;
      EXPECT_GE(rate, -100) << hundredths;
      previous = rate;
    }
  }
}

}  // namespace
}  // namespace quillora
