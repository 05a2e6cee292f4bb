// The speech-dispatcher binding against a small stand-in service on a local
// socket: the voice listing read from the raw reply, a connection the service
// dropped replaced without the learner noticing, and a synthesiser that is
// there at once while its connection is still being made.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.hpp"
#include "commands/diagnose.hpp"
#include "domain/speech/default_voice.hpp"
#include "domain/speech/synthesiser.hpp"
#include "domain/study_log/pool.hpp"
#include "hosts/common/startup.hpp"
#include "services/backends.hpp"
#include "services/speech/kept_voices.hpp"
#include "services/speech/speech_dispatcher.hpp"
#include "services/speech/speech_rate.hpp"
#include "support/devhost_process.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

namespace quillora {
namespace {

// Answers the requests the binding makes, one thread per connection, and
// keeps every request line (upper-cased, with the connection's number) and
// every spoken text.
class FakeSpeechService {
 public:
  explicit FakeSpeechService(const std::filesystem::path& socket_path) : path_(socket_path) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0) {
      std::abort();
    }
    acceptor_ = std::thread([this] { accept_clients(); });
  }

  ~FakeSpeechService() {
    stopping_ = true;
    acceptor_.join();
    drop_connections();
    for (auto& client : clients_) client.join();
    ::close(listener_);
  }

  std::string address() const { return "unix_socket:" + path_.string(); }

  // Ends every open connection, as a service that restarts does.
  void drop_connections() {
    std::lock_guard lock(mutex_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }

  // From now on requests are read and kept but never answered, as by a
  // service stuck on a sound device that is not there.
  void go_silent() { silent_ = true; }

  // Voice listings never end: a line a second, always within the reply's
  // time limit, until the service goes.
  void trickle_voice_listings() { trickle_ = true; }

  // The output modules and each one's voice lines ("<name>\t<language>\t<variant>"),
  // in place of the one module "fake"; set before the synthesiser is made.
  void offer_modules(std::vector<std::pair<std::string, std::vector<std::string>>> modules) {
    std::lock_guard lock(mutex_);
    modules_ = std::move(modules);
  }

  int connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> spoken() const {
    std::lock_guard lock(mutex_);
    return spoken_;
  }

 private:
  void accept_clients() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      open_.push_back(fd);
      clients_.emplace_back([this, fd, number = ++connections_] { serve(fd, number); });
    }
  }

  void serve(int fd, int number) {
    std::string pending;
    bool receiving_text = false;
    std::string text;
    std::string module;  // the connection's output module, as the client named it
    char chunk[4096];
    for (;;) {
      auto end = pending.find("\r\n");
      if (end == std::string::npos) {
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 2);
      if (receiving_text) {
        if (line != ".") {
          text += text.empty() ? line : "\n" + line;
          continue;
        }
        receiving_text = false;
        record_spoken(text);
        text.clear();
        reply(fd, "225-1\r\n225 OK MESSAGE QUEUED\r\n");
        continue;
      }
      std::string request = line;
      std::transform(request.begin(), request.end(), request.begin(), [](unsigned char c) { return std::toupper(c); });
      record_request(std::to_string(number) + ": " + request);
      if (silent_) continue;
      if (request.starts_with("SET SELF OUTPUT_MODULE ")) module = line.substr(23);
      auto modules = offered_modules();
      if (!modules.empty() && request.starts_with("LIST OUTPUT_MODULES")) {
        std::string listed;
        for (const auto& offered : modules) listed += "250-" + offered.first + "\r\n";
        reply(fd, listed + "250 OK MODULE LIST SENT\r\n");
      } else if (!modules.empty() && request.starts_with("LIST SYNTHESIS_VOICES")) {
        std::string listed;
        for (const auto& offered : modules) {
          if (offered.first != module) continue;
          for (const std::string& voice : offered.second) listed += "249-" + voice + "\r\n";
        }
        reply(fd, listed + "249 OK VOICE LIST SENT\r\n");
      } else if (request.starts_with("LIST OUTPUT_MODULES")) {
        reply(fd, "250-fake\r\n250 OK MODULE LIST SENT\r\n");
      } else if (request.starts_with("LIST SYNTHESIS_VOICES") && trickle_) {
        while (!stopping_ && ::send(fd, "249-Slow\ten\tnone\r\n", 18, MSG_NOSIGNAL) == 18) {
          std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        break;
      } else if (request.starts_with("LIST SYNTHESIS_VOICES")) {
        reply(fd, "249-Alpha\ten\tnone\r\n249-Alpha+Max\ten\tMax\r\n249-Beta\tde\tnone\r\n249 OK VOICE LIST SENT\r\n");
      } else if (request == "SPEAK") {
        receiving_text = true;
        reply(fd, "230 OK RECEIVING DATA\r\n");
      } else if (request == "QUIT") {
        reply(fd, "231 HAPPY HACKING\r\n");
        break;
      } else {
        reply(fd, "200 OK\r\n");
      }
    }
    std::lock_guard lock(mutex_);
    std::erase(open_, fd);
    ::close(fd);
  }

  std::vector<std::pair<std::string, std::vector<std::string>>> offered_modules() const {
    std::lock_guard lock(mutex_);
    return modules_;
  }
  static void reply(int fd, const std::string& bytes) { (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void record_request(std::string line) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(line));
  }
  void record_spoken(std::string text) {
    std::lock_guard lock(mutex_);
    spoken_.push_back(std::move(text));
  }

  std::filesystem::path path_;
  int listener_ = -1;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> silent_ = false;
  std::atomic<bool> trickle_ = false;
  std::vector<std::pair<std::string, std::vector<std::string>>> modules_;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<std::thread> clients_;
  std::vector<int> open_;
  int connections_ = 0;
  std::vector<std::string> requests_;
  std::vector<std::string> spoken_;
};

// Sets an environment variable (libspeechd reads the service's address and
// program from it) and puts the old value back, so that later tests in the
// same process reach the real service.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// A synthesiser of a fresh stand-in service, reached through the address
// libspeechd reads from the environment.
class SpeechDispatcherService : public ::testing::Test {
 protected:
  void SetUp() override {
    prepare_service();
    address_.emplace("SPEECHD_ADDRESS", service.address());
    auto connected = connect_speech_dispatcher(kept_file, connect_after);
    ASSERT_TRUE(connected) << connected.error().debug;
    synthesiser = std::move(*connected);
  }
  void TearDown() override { address_.reset(); }

  // What the service is told (and what is kept) before the synthesiser is made.
  virtual void prepare_service() {}

  // Waits until the service has had a request; false when none came.
  bool service_was_reached() const {
    for (int attempt = 0; attempt < 500 && service.requests().empty(); ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !service.requests().empty();
  }

  testing::TempDir dir;
  FakeSpeechService service{dir / "speechd.sock"};
  std::filesystem::path kept_file = dir / "cache" / "speech-voices.json";
  // Connect at once unless a fixture waits longer for a call to need it.
  std::chrono::milliseconds connect_after{0};
  std::unique_ptr<Synthesiser> synthesiser;

 private:
  std::optional<ScopedEnvironment> address_;
};

const std::vector<Voice> kListedVoices = {{"fake/Alpha", "Alpha", std::nullopt, "en"},
                                          {"fake/Beta", "Beta", std::nullopt, "de"}};
const std::vector<Voice> kVoicesKeptEarlier = {{"fake/Gone", "Gone", std::nullopt, "fr"}};

TEST_F(SpeechDispatcherService, ListsTheBaseVoiceOfEachLanguageAndKeepsThemForTheNextStart) {
  auto voices = synthesiser->voices();
  ASSERT_TRUE(voices) << voices.error().debug;
  EXPECT_EQ(*voices, kListedVoices);
  EXPECT_EQ(read_kept_voices(kept_file), kListedVoices);
}

// A start after one that kept its voices.
class KeptVoicesFromAnEarlierStart : public SpeechDispatcherService {
 protected:
  void prepare_service() override { ASSERT_TRUE(keep_voices(kept_file, kVoicesKeptEarlier)); }
};

TEST_F(KeptVoicesFromAnEarlierStart, AnswerUntilTheServicesOwnListingHasThenMakeWayForIt) {
  EXPECT_EQ(synthesiser->voices(), kVoicesKeptEarlier);
  // The first call started the listing; the stand-in answers it at once.
  std::optional<SpeechResult<std::vector<Voice>>> voices;
  for (int attempt = 0; attempt < 500; ++attempt) {
    voices = synthesiser->voices();
    if (*voices != kVoicesKeptEarlier) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(*voices) << voices->error().debug;
  EXPECT_EQ(**voices, kListedVoices);
  EXPECT_EQ(read_kept_voices(kept_file), kListedVoices) << "the new list is kept";
}

TEST_F(SpeechDispatcherService, AConnectionTheServiceDroppedIsReplacedWithTheVoiceChosenBefore) {
  Synthesiser& tts = *synthesiser;
  ASSERT_TRUE(tts.set_voice(Voice{"fake/Beta", "Beta", std::nullopt, "de"}));
  ASSERT_TRUE(tts.speak("hello", true));

  service.drop_connections();
  auto spoken = tts.speak("again", true);
  ASSERT_TRUE(spoken) << spoken.error().debug;
  EXPECT_EQ(service.spoken(), (std::vector<std::string>{"hello", "again"}));

  // The new connection chose Beta again before speaking.
  auto requests = service.requests();
  auto last_voice = std::find_if(requests.rbegin(), requests.rend(),
                                 [](const std::string& r) { return r.ends_with("SYNTHESIS_VOICE BETA"); });
  auto last_speak =
      std::find_if(requests.rbegin(), requests.rend(), [](const std::string& r) { return r.ends_with(": SPEAK"); });
  ASSERT_NE(last_voice, requests.rend());
  ASSERT_NE(last_speak, requests.rend());
  EXPECT_GT(last_speak.base(), last_voice.base()) << "the voice is chosen before the text is spoken";
  auto connection_of = [](const std::string& r) { return r.substr(0, r.find(':')); };
  EXPECT_EQ(connection_of(*last_voice), connection_of(*last_speak));
  EXPECT_NE(connection_of(*last_speak), connection_of(requests.front())) << "spoken on a new connection";
}

TEST_F(SpeechDispatcherService, TheRateIsSentWhenTheSpeedChangesAndAgainOnANewConnection) {
  Synthesiser& tts = *synthesiser;
  auto rates_sent = [&] {
    std::vector<std::string> rates;
    for (const std::string& r : service.requests()) {
      if (auto at = r.find("SET SELF RATE "); at != std::string::npos) rates.push_back(r.substr(at + 14));
    }
    return rates;
  };
  auto speak_at = [&](double speed, const char* text) {
    ASSERT_TRUE(tts.set_playback_rate(speed));
    ASSERT_TRUE(tts.speak(text, true));
  };
  speak_at(1.0, "normal");
  EXPECT_EQ(rates_sent(), std::vector<std::string>{}) << "the normal speed sends nothing";
  speak_at(0.5, "slow");
  speak_at(0.5, "slow again");
  EXPECT_EQ(rates_sent(), std::vector<std::string>{"-93"});
  service.drop_connections();
  speak_at(0.5, "slow on a new connection");
  EXPECT_EQ(rates_sent(), (std::vector<std::string>{"-93", "-93"}));
  speak_at(1.0, "normal again");
  EXPECT_EQ(rates_sent(), (std::vector<std::string>{"-93", "-93", "0"}));
  EXPECT_EQ(service.spoken(),
            (std::vector<std::string>{"normal", "slow", "slow again", "slow on a new connection", "normal again"}));
}

// A machine with espeak-ng's and flite's modules, as the package installs them.
class FliteAndEspeakNgModules : public SpeechDispatcherService {
 protected:
  void prepare_service() override {
    service.offer_modules({{"espeak-ng", {"English (America)\ten-US\tnone", "English (America)+Max\ten-US\tMax"}},
                           {"flite", {"kal16\ten\tnone"}}});
  }
};

TEST_F(FliteAndEspeakNgModules, SpeakingWithNoVoiceChosenGoesToFliteAtFlitesRate) {
  for (double speed : {1.0, 0.5}) {
    auto spoken = tts::speak(*synthesiser, "slow", std::nullopt, speed);
    ASSERT_TRUE(spoken) << spoken.error().debug();
  }
  // What the connection that spoke was told, in order (the listing has a connection of its own).
  const auto requests = service.requests();
  auto speak = std::ranges::find_if(requests, [](const std::string& r) { return r.ends_with(": SPEAK"); });
  ASSERT_NE(speak, requests.end());
  const std::string speaker = speak->substr(0, speak->find(':') + 2);
  std::vector<std::string> told;
  for (const std::string& r : requests) {
    if (!r.starts_with(speaker + "SET SELF ")) continue;
    std::string setting = r.substr(speaker.size() + 9);
    for (const char* wanted : {"OUTPUT_MODULE ", "SYNTHESIS_VOICE ", "RATE "}) {
      if (setting.starts_with(wanted)) told.push_back(setting);
    }
  }
  EXPECT_EQ(told, (std::vector<std::string>{"OUTPUT_MODULE FLITE", "SYNTHESIS_VOICE KAL16", "OUTPUT_MODULE FLITE",
                                            "SYNTHESIS_VOICE KAL16", "RATE -50"}))
      << "flite's voice, and at half speed flite's rate for it (espeak-ng's would be -93)";
  EXPECT_EQ(service.spoken(), (std::vector<std::string>{"slow", "slow"}));
}

TEST_F(SpeechDispatcherService, AServiceThatStopsAnsweringIsNotWaitedForOnEveryCall) {
  Synthesiser& tts = *synthesiser;
  ASSERT_TRUE(tts.speak("hello", true));

  service.go_silent();
  // The reply's time limit passes, then the new connection's.
  EXPECT_FALSE(tts.speak("unheard", true));
  int connections = service.connections();
  auto again = tts.speak("unheard", true);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().debug.find("did not answer within 5 seconds"), std::string::npos) << again.error().debug;
  EXPECT_EQ(service.connections(), connections) << "the next call fails at once, without waiting again";
  EXPECT_EQ(service.spoken(), std::vector<std::string>{"hello"});
}

class NeverEndingVoiceListing : public SpeechDispatcherService {
 protected:
  void prepare_service() override { service.trickle_voice_listings(); }
};

// A start after one that kept its voices, whose own listing never ends.
class KeptVoicesAndANeverEndingListing : public NeverEndingVoiceListing {
 protected:
  void prepare_service() override {
    NeverEndingVoiceListing::prepare_service();
    ASSERT_TRUE(keep_voices(kept_file, kVoicesKeptEarlier));
  }
};

TEST_F(KeptVoicesAndANeverEndingListing, TheKeptListAnswersAtOnceMeanwhile) {
  auto listed = std::async(std::launch::async, [this] { return synthesiser->voices(); });
  ASSERT_EQ(listed.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "voices() waited for the listing";
  EXPECT_EQ(listed.get(), kVoicesKeptEarlier);
  EXPECT_EQ(synthesiser->voices(), kVoicesKeptEarlier);
}

TEST_F(NeverEndingVoiceListing, AnswersWithinTheWaitAndThenFailsAtOnceForAWhile) {
  // The caller's thread stands for the window's: it must get an answer. (A
  // caller that never gets one is left behind, detached, to fail the test.)
  auto list_on_own_thread = [this] {
    auto answer = std::make_shared<std::promise<SpeechResult<std::vector<Voice>>>>();
    std::thread([tts = synthesiser.get(), answer] { answer->set_value(tts->voices()); }).detach();
    return answer->get_future();
  };
  auto listed = list_on_own_thread();
  ASSERT_EQ(listed.wait_for(std::chrono::seconds(40)), std::future_status::ready) << "voices() never answered";
  auto first = listed.get();
  ASSERT_FALSE(first);
  EXPECT_NE(first.error().debug.find("did not finish within"), std::string::npos) << first.error().debug;

  int connections = service.connections();
  auto again = list_on_own_thread();
  ASSERT_EQ(again.wait_for(std::chrono::seconds(1)), std::future_status::ready) << "the second call waited again";
  EXPECT_FALSE(again.get());
  EXPECT_EQ(service.connections(), connections) << "no new listing during the pause";
  EXPECT_TRUE(synthesiser->speak("still speaks", true)) << "the listing holds no lock that speaking needs";
}

// The service has not answered yet (it is starting, or stuck): the
// synthesiser is there all the same, and what needs the service waits.
class ServiceNotAnsweringYet : public SpeechDispatcherService {
 protected:
  void prepare_service() override { service.go_silent(); }
};

TEST_F(ServiceNotAnsweringYet, TheStartUpHookRegistersTheSynthesiserWithoutWaitingForIt) {
  testing::FakeAppHandle app(dir / "config");
  Backends backends = system_backends();
  backends.open_audio_output = null_audio_output();
  backends.create_synthesiser = [this] { return connect_speech_dispatcher(kept_file); };
  run_setup_hook(app, create_audio_player(backends.open_audio_output), backends);
  EXPECT_NE(app.registry().try_get<CommandEnvTts>(), nullptr);
  EXPECT_NE(app.registry().try_get<CommandEnvPool>(), nullptr) << "the hook went on to the database";
  EXPECT_TRUE(service_was_reached()) << "the connection is being made meanwhile";

  // The attempt ends before the test does: a connection thread still inside
  // the speech library when the process exits holds memory that the leak
  // checker reports.
  auto tts = app.registry().try_get<CommandEnvTts>();
  ASSERT_NE(tts, nullptr);
  auto spoken = std::async(std::launch::async, [&tts] { return (*tts->tts.lock())->speak("hello", true); });
  service.drop_connections();
  EXPECT_FALSE(spoken.get()) << "spoken without a connection";
}

TEST_F(ServiceNotAnsweringYet, ASpeechCallWaitsForTheConnectionAndGetsItsError) {
  auto spoken = std::async(std::launch::async, [this] { return synthesiser->speak("hello", true); });
  ASSERT_TRUE(service_was_reached());
  EXPECT_EQ(spoken.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the call did not wait for the connection";
  service.drop_connections();
  auto result = spoken.get();
  ASSERT_FALSE(result) << "spoken without a connection";
  EXPECT_TRUE(result.error().debug.starts_with("SpeechDispatcher(")) << result.error().debug;
  EXPECT_EQ(service.spoken(), std::vector<std::string>{});
  // The next call fails at once, without another wait for the service. (Its
  // error is that of the last attempt: the dropped first connection's, or,
  // when the speech library handed over the dropped connection and the
  // exchange on it failed, that of the new connection tried after it.)
  const auto before = std::chrono::steady_clock::now();
  auto again = synthesiser->speak("hello", true);
  ASSERT_FALSE(again);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "the next call waited again";
  EXPECT_TRUE(again.error().debug.starts_with("SpeechDispatcher(")) << again.error().debug;
}

// A later start: the voices an earlier one kept, and a connection left for
// the first call that needs the service.
class KeptVoicesAndALateConnection : public SpeechDispatcherService {
 protected:
  KeptVoicesAndALateConnection() { connect_after = std::chrono::hours(1); }
  void prepare_service() override { ASSERT_TRUE(keep_voices(kept_file, kVoicesKeptEarlier)); }
};

TEST_F(KeptVoicesAndALateConnection, DiagnoseAnswersFromTheKeptVoicesWithoutAConnection) {
  testing::FakeAppHandle app(dir / "config");
  CommandEnvTts tts(std::move(synthesiser));
  auto report = diagnose(app, tts, DiagnoseRequest{});
  ASSERT_TRUE(report);
  Json kept = Json::array();
  for (const Voice& voice : kVoicesKeptEarlier) kept.push_back(voice.to_json());
  EXPECT_EQ((*report)["tts_voices"], kept);
  EXPECT_EQ((*report)["error_messages"], Json::array());
  EXPECT_TRUE((*report)["tts_feature"]["stop"]);
  EXPECT_EQ(service.connections(), 0) << "diagnose connected to the service";
}

TEST_F(KeptVoicesAndALateConnection, TheFirstCallThatNeedsTheServiceConnectsAtOnce) {
  EXPECT_EQ(service.connections(), 0);
  auto spoken = synthesiser->speak("hello", true);
  ASSERT_TRUE(spoken) << spoken.error().debug;
  EXPECT_EQ(service.spoken(), std::vector<std::string>{"hello"});
}

// A first start: nothing kept, so the first screen's diagnose will need the
// listing, which therefore connects without waiting for a call.
class NothingKeptAndALateConnection : public SpeechDispatcherService {
 protected:
  NothingKeptAndALateConnection() { connect_after = std::chrono::hours(1); }
};

TEST_F(NothingKeptAndALateConnection, TheListingConnectsAtOnceAndKeepsWhatItFound) {
  ASSERT_TRUE(service_was_reached());
  auto voices = synthesiser->voices();
  ASSERT_TRUE(voices) << voices.error().debug;
  EXPECT_EQ(*voices, kListedVoices);
  EXPECT_EQ(read_kept_voices(kept_file), kListedVoices);
}

// This machine's speech service with the modules the package installs,
// started for the test alone (a home and a runtime folder of its own, so its
// own socket) with its most detailed log, which names the output module of
// every message. Machines without a sound device (the test machines) are
// where the service is most likely to stop answering after a few utterances.
class OwnSpeechService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/speech-dispatcher", X_OK) != 0 ||
        ::access("/usr/lib/speech-dispatcher-modules/sd_flite", X_OK) != 0) {
      GTEST_SKIP() << "speech-dispatcher with its flite module is not installed here";
    }
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    const auto wrapper = dir / "speechd.sh";
    {
      std::FILE* out = std::fopen(wrapper.c_str(), "w");
      ASSERT_NE(out, nullptr);
      std::fputs("#!/bin/sh\nexec /usr/bin/speech-dispatcher -l 5 \"$@\"\n", out);
      std::fclose(out);
    }
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    environment_.emplace_back("HOME", dir.path().string());
    environment_.emplace_back("XDG_RUNTIME_DIR", (dir / "run").string());
    environment_.emplace_back("SPEECHD_CMD", wrapper.string());
    environment_.emplace_back("SPEECHD_ADDRESS",
                              "unix_socket:" + (dir / "run" / "speech-dispatcher" / "speechd.sock").string());
  }

  // Ends the service the test started (it may have stopped answering).
  void TearDown() override {
    std::ifstream pid_file(dir / "run" / "speech-dispatcher" / "pid" / "speech-dispatcher.pid");
    pid_t pid = 0;
    if (!(pid_file >> pid) || pid <= 1) return;
    ::kill(pid, SIGTERM);
    for (int attempt = 0; attempt < 40 && ::kill(pid, 0) == 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
  }

  std::string service_log() const {
    std::ifstream log(dir / "run" / "speech-dispatcher" / "log" / "speech-dispatcher.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
  }

  testing::TempDir dir;

 private:
  std::list<ScopedEnvironment> environment_;
};

TEST_F(OwnSpeechService, WithNoVoiceChosenFliteSpeaksNotEspeakNgAndNoCallWaitsBeyondItsLimits) {
  auto synthesiser = connect_speech_dispatcher(std::nullopt);
  ASSERT_TRUE(synthesiser) << synthesiser.error().debug;
  // Each call runs on a thread of its own, so that one that never returned
  // fails the test instead of holding it.
  std::shared_ptr<Synthesiser> tts = std::move(*synthesiser);
  auto speak_bounded = [tts](std::string text) {
    auto answer = std::make_shared<std::promise<Result<>>>();
    auto answered = answer->get_future();
    std::thread([tts, answer, text] { answer->set_value(tts::speak(*tts, text, std::nullopt, 1.0)); }).detach();
    return answered;
  };
  // The service starts and lists its voices first (a loaded machine may take
  // longer than one call waits; a call after a failed listing fails at once
  // until that listing has finished).
  SpeechResult<std::vector<Voice>> listed = std::unexpected(SpeechError{});
  for (int attempt = 0; attempt < 180 && !listed; ++attempt) {
    listed = tts->voices();
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(listed) << "the service did not list its voices: " << listed.error().debug;
  // flite's, or festival's where its server runs and answers the module.
  auto expected = tts::default_voice(*listed);
  ASSERT_TRUE(expected) << "no voice of the default order is listed";
  const std::string module = expected->id.substr(0, expected->id.find('/'));
  EXPECT_TRUE(module == "flite" || module == "festival") << expected->id;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    auto answered = speak_bounded("Sentence number " + std::to_string(n) + " is read aloud.");
    // A call waits for a reply, or a reconnection, within their limits.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "speak never returned";
    auto spoken = answered.get();
    if (n == 1) {
      ASSERT_TRUE(spoken) << spoken.error().debug();
    }
    // A service that stopped answering gives the speech service's usual error.
    if (!spoken) {
      EXPECT_TRUE(spoken.error().debug().starts_with("Generic(\"TTS ")) << spoken.error().debug();
    }
  }
  std::string log;
  for (int attempt = 0; attempt < 100; ++attempt) {
    log = service_log();
    if (log.find("In queue_message desired output module is ") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(log.find("In queue_message desired output module is " + module + "\n"), std::string::npos)
      << "the service's log ends with: " << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  EXPECT_EQ(log.find("In queue_message desired output module is espeak-ng"), std::string::npos)
      << "spoken by espeak-ng";
}

TEST(SpeechDispatcherReachability, CreatingFailsOnlyWhenNoServiceListensAndNoneCanBeStarted) {
  testing::TempDir dir;
  FakeSpeechService service{dir / "speechd.sock"};
  const std::string absent_socket = "unix_socket:" + (dir / "absent.sock").string();
  const std::string missing_program = (dir / "missing-program").string();
  // With a kept voice list, creating starts no listing and (the first
  // connection waiting an hour) connects nowhere: a connection counted below
  // can only be the reachability check's. Without one, the listing started
  // at creation raced the end of each case to the service.
  const std::filesystem::path kept_file = dir / "voices.json";
  ASSERT_TRUE(keep_voices(kept_file, kVoicesKeptEarlier));
  struct Case {
    const char* what;
    std::string address;
    std::string program;
    bool created;
  };
  const std::vector<Case> cases = {
      {"a service listens", service.address(), missing_program, true},
      {"the program can start one", absent_socket, "/bin/true", true},
      {"neither", absent_socket, missing_program, false},
  };
  for (const Case& c : cases) {
    ScopedEnvironment address("SPEECHD_ADDRESS", c.address);
    ScopedEnvironment program("SPEECHD_CMD", c.program);
    auto created = connect_speech_dispatcher(kept_file, std::chrono::hours(1));
    EXPECT_EQ(created.has_value(), c.created) << c.what;
    if (!created) {
      EXPECT_NE(created.error().debug.find("is not installed"), std::string::npos) << created.error().debug;
    }
  }
  EXPECT_EQ(service.connections(), 0) << "checking connected to the service";
}

TEST(SpeechDispatcherReachability, StartUpStopsWhenNoServiceCanBeReached) {
  testing::TempDir home;
  auto host = testing::DevhostProcess::launch({"--speech", "system", "--audio", "null"}, home.path(),
                                              {{"SPEECHD_ADDRESS", "unix_socket:" + (home / "absent.sock").string()},
                                               {"SPEECHD_CMD", (home / "missing-program").string()}});
  EXPECT_EQ(host.wait_for_exit(), 101);
  std::string error = host.stderr_text();
  EXPECT_NE(error.find("failed to initialize tts: SpeechDispatcher(\"no service listens on"), std::string::npos)
      << error;
  EXPECT_EQ(error.find("database_url: "), std::string::npos) << "the hook went on past the synthesiser";
}

}  // namespace
}  // namespace quillora
