// The real speech service, when this machine has one: its voices come back as
// one base voice per language and output module. Nothing is spoken.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "services/speech/speech_dispatcher.hpp"

namespace quillora {
namespace {

struct Listing {
  std::optional<SpeechError> connect_error;
  SpeechResult<std::vector<Voice>> voices = std::vector<Voice>{};
};

TEST(SpeechDispatcher, ListsBaseVoicesPerOutputModule) {
  // Listing can take seconds; the worker is detached so that a hung service
  // fails the test at the time limit instead of blocking it.
  auto result = std::make_shared<std::promise<Listing>>();
  auto future = result->get_future();
  std::thread([result] {
    Listing listing;
    auto synthesiser = connect_speech_dispatcher(std::nullopt);
    if (!synthesiser) {
      listing.connect_error = synthesiser.error();
    } else {
      listing.voices = (*synthesiser)->voices();
    }
    result->set_value(std::move(listing));
  }).detach();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(120)), std::future_status::ready)
      << "speech-dispatcher did not list its voices within the time limit";
  Listing listing = future.get();
  if (listing.connect_error) {
    GTEST_SKIP() << "speech-dispatcher is not available here: " << listing.connect_error->debug;
  }
  // The synthesiser is made without a connection; one that cannot be made
  // shows in the first call that needs it.
  if (!listing.voices &&
      (listing.voices.error().debug.find("cannot connect to speech-dispatcher") != std::string::npos ||
       listing.voices.error().debug.find("did not answer within") != std::string::npos)) {
    GTEST_SKIP() << "speech-dispatcher is not available here: " << listing.voices.error().debug;
  }
  ASSERT_TRUE(listing.voices) << listing.voices.error().debug;
  const auto& voices = *listing.voices;
  ASSERT_FALSE(voices.empty());
  std::set<std::string> ids;
  for (const Voice& voice : voices) {
    auto slash = voice.id.find('/');
    ASSERT_NE(slash, std::string::npos) << voice.id;
    EXPECT_EQ(voice.id.substr(slash + 1), voice.name) << "the id is <module>/<name>";
    EXPECT_FALSE(voice.language.empty()) << voice.id;
    EXPECT_TRUE(ids.insert(voice.id).second) << "duplicate " << voice.id;
  }
  // espeak-ng alone reports about a hundred variants of every language.
  EXPECT_LT(voices.size(), 1000u);
  std::printf("speech-dispatcher: %zu voices, first %s\n", voices.size(), voices.front().id.c_str());
}

}  // namespace
}  // namespace quillora
