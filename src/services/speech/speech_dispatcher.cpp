#include "services/speech/speech_dispatcher.hpp"

#include <libspeechd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/handle.hpp"
#include "domain/speech/phrase_breaks.hpp"
#include "services/speech/kept_voices.hpp"
#include "services/speech/speech_rate.hpp"
#include "services/speech/ssip.hpp"

namespace quillora {

namespace {

// libspeechd writes with write(): on a connection the service has closed that
// raises SIGPIPE, whose default action ends the whole process. While a guard
// lives, the signal is held back for this thread, and one raised meanwhile is
// taken away before the old mask returns; the write then just fails (EPIPE).
class BrokenPipeGuard {
 public:
  BrokenPipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~BrokenPipeGuard() {
    sigset_t pending;
    sigemptyset(&pending);
    if (!sigismember(&previous_, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      timespec no_wait{};
      sigtimedwait(&pipe_, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  BrokenPipeGuard(const BrokenPipeGuard&) = delete;
  BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t previous_;
};

// Closing sends QUIT, which may meet a connection the service already closed.
void close_connection(SPDConnection* connection) {
  BrokenPipeGuard guard;
  spd_close(connection);
}

using connection_handle = handle<SPDConnection*, close_connection>;
using module_list_handle = handle<char**, free_spd_modules>;

void free_c_string(char* text) { std::free(text); }
using c_string_handle = handle<char*, free_c_string>;

// A service that started speaking without a sound device can stop answering
// altogether; no call may then hold the window (or start-up) for long. The
// first connection may have to start the service; a healthy one answers a
// request within milliseconds.
constexpr std::chrono::seconds kConnectTimeout(30);
constexpr std::chrono::seconds kReconnectTimeout(5);
constexpr int kReplyTimeoutSeconds = 3;
// After a reconnection failed, requests fail at once for this long instead of
// each waiting for the service again.
constexpr std::chrono::seconds kReconnectPause(30);
// The longest a caller waits for a voice listing; one still going after this
// is left to finish in the background.
constexpr std::chrono::seconds kListingWait(10);
// A voice listing is about 400 KB for espeak-ng; far more is not a listing.
constexpr std::size_t kMaxVoiceListBytes = 64 * 1024 * 1024;

// Where the service is, read once (libspeechd reads it from the environment
// or derives it from the user's directories) so that every connection of a
// synthesiser, even one opened much later, goes to the same place.
using ServiceAddress = std::shared_ptr<const SPDConnectionAddress>;

SpeechResult<ServiceAddress> resolve_service_address() {
  char* error = nullptr;
  SPDConnectionAddress* address = spd_get_default_address(&error);
  c_string_handle error_text(error);
  if (!address) {
    return std::unexpected(
        speech_service_error(std::string("no address for speech-dispatcher: ") + (error ? error : "no reason given")));
  }
  return ServiceAddress(address, [](const SPDConnectionAddress* done) {
    SPDConnectionAddress__free(const_cast<SPDConnectionAddress*>(done));
  });
}

// One opening of a connection, on a thread of its own (spd_open2 has no time
// limit). The thread may first wait until it is told to go or its start time
// comes. A connection that arrives after every caller gave up is closed there.
class ConnectionAttempt {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the attempt; it connects at go() or at `start_by`, whichever is first.
  static std::shared_ptr<ConnectionAttempt> begin(ServiceAddress address, std::string connection_name,
                                                  Clock::time_point start_by) {
    auto attempt = std::make_shared<ConnectionAttempt>();
    attempt->start_by_ = start_by;
    try {
      std::thread([attempt, address = std::move(address), name = std::move(connection_name)] {
        attempt->connect(*address, name);
      }).detach();
    } catch (const std::system_error& e) {
      attempt->finish(nullptr, std::string("cannot start a thread: ") + e.what());
    }
    return attempt;
  }

  ConnectionAttempt() = default;
  ConnectionAttempt(const ConnectionAttempt&) = delete;
  ConnectionAttempt& operator=(const ConnectionAttempt&) = delete;
  // A connection nobody took is closed with the attempt.
  ~ConnectionAttempt() {
    if (connection_) close_connection(connection_);
  }

  // Connects now if it was waiting to.
  void go() {
    std::lock_guard lock(mutex_);
    go_ = true;
    changed_.notify_all();
  }

  // Waits up to `limit` for the outcome without taking it.
  void wait_for(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return done_; });
  }

  // Nobody will take the outcome: an attempt still waiting to connect never
  // does, and a connection that comes is closed.
  void abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    if (connection_) close_connection(std::exchange(connection_, nullptr));
    changed_.notify_all();
  }

  // Connects now if it was waiting to, waits up to `limit` for the outcome
  // and takes it; a connection that comes later is closed.
  SpeechResult<connection_handle> take(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    go_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(lock, limit, [&] { return done_; })) {
      abandoned_ = true;
      return std::unexpected(speech_service_error("speech-dispatcher did not answer within " +
                                                  std::to_string(limit.count()) + " seconds"));
    }
    abandoned_ = true;
    if (!connection_) return std::unexpected(speech_service_error("cannot connect to speech-dispatcher: " + error_));
    return connection_handle(std::exchange(connection_, nullptr));
  }

 private:
  void connect(const SPDConnectionAddress& address, const std::string& name) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_until(lock, start_by_, [&] { return go_ || abandoned_; });
      if (abandoned_) return;
    }
    BrokenPipeGuard guard;
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("quillora", name.c_str(), nullptr, SPD_MODE_SINGLE, &address, /*autospawn=*/1, &error);
    c_string_handle error_text(error);
    finish(connection, error ? error : "no reason given");
  }

  void finish(SPDConnection* connection, std::string error) {
    std::lock_guard lock(mutex_);
    if (abandoned_) {
      if (connection) close_connection(connection);
    } else {
      connection_ = connection;
      error_ = std::move(error);
    }
    done_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Clock::time_point start_by_;
  bool go_ = false;
  bool done_ = false;
  bool abandoned_ = false;  // taken, or given up on
  SPDConnection* connection_ = nullptr;
  std::string error_;
};

// A connection whose replies have a time limit: every later request fails
// instead of waiting for ever on a silent service. Without those limits the
// connection is not used at all.
SpeechResult<connection_handle> with_reply_limit(connection_handle connection) {
  timeval reply_limit{kReplyTimeoutSeconds, 0};
  for (int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
    if (setsockopt(connection.get()->socket, SOL_SOCKET, option, &reply_limit, sizeof reply_limit) != 0) {
      return std::unexpected(
          speech_service_error(std::string("cannot limit the time of the service's replies: ") + std::strerror(errno)));
    }
  }
  return connection;
}

SpeechResult<connection_handle> open_connection(ServiceAddress address, const char* connection_name,
                                                std::chrono::seconds limit) {
  auto opened =
      ConnectionAttempt::begin(std::move(address), connection_name, ConnectionAttempt::Clock::now())->take(limit);
  if (!opened) return opened;
  return with_reply_limit(std::move(*opened));
}

// Whether a service can be reached at all: one listens on its socket, or its
// program is installed to be started there. Takes microseconds; the
// connection itself is made later. An address that is not a local socket
// counts as reachable.
SpeechResult<> check_service_reachable(const SPDConnectionAddress& address) {
  if (address.method != SPD_METHOD_UNIX_SOCKET || !address.unix_socket_name) return {};
  const std::string socket_path = address.unix_socket_name;
  struct stat found {};
  if (::stat(socket_path.c_str(), &found) == 0 && S_ISSOCK(found.st_mode)) return {};
  // The program libspeechd starts when nothing listens yet.
  const char* program = std::getenv("SPEECHD_CMD");
  const std::string program_path = program && *program ? program : "/usr/bin/speech-dispatcher";
  if (::access(program_path.c_str(), X_OK) == 0) return {};
  return std::unexpected(speech_service_error("no service listens on " + debug_quote(socket_path) + " and " +
                                              debug_quote(program_path) + " is not installed to start one"));
}

// A voice's module and name, back from "<module>/<name>".
std::optional<std::pair<std::string, std::string>> split_voice_id(const std::string& id) {
  auto slash = id.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == id.size()) return std::nullopt;
  return std::pair{id.substr(0, slash), id.substr(slash + 1)};
}

using VoiceListing = std::future<SpeechResult<std::vector<Voice>>>;

// Where a listing keeps what it found, and what is kept there already. The
// list is shared, not copied, with the listing's thread, which only compares
// it with what it finds.
struct KeptVoices {
  std::optional<std::filesystem::path> file;
  std::shared_ptr<const std::vector<Voice>> voices;
};

// The base voices, as list_speech_dispatcher_voices, on a connection of its own to `address`.
SpeechResult<std::vector<Voice>> list_voices_at(const ServiceAddress& address, std::chrono::seconds connect_limit);

// Lists the voices on a thread of its own, and keeps a list that differs from
// the kept one; an invalid future when no thread could be started. While the
// synthesiser's first connection is pending (`first`), the listing waits for
// it, so that only that connection starts the service; `needed` starts it now.
VoiceListing start_voice_listing(const ServiceAddress& address, std::chrono::seconds connect_limit,
                                 const KeptVoices& kept, std::shared_ptr<ConnectionAttempt> first, bool needed) {
  std::packaged_task<SpeechResult<std::vector<Voice>>()> task([address, connect_limit, kept, first, needed] {
    if (first) {
      if (needed) first->go();
      first->wait_for(kConnectTimeout);
    }
    auto listed = list_voices_at(address, connect_limit);
    // Keeping is a saving for the next start; a failure to write costs nothing now.
    if (listed && kept.file && (!kept.voices || *kept.voices != *listed)) (void)keep_voices(*kept.file, *listed);
    return listed;
  });
  auto listing = task.get_future();
  try {
    std::thread(std::move(task)).detach();
  } catch (const std::system_error&) {
    return {};
  }
  return listing;
}

class SpeechDispatcher final : public Synthesiser {
 public:
  SpeechDispatcher(ServiceAddress address, std::shared_ptr<ConnectionAttempt> first, KeptVoices kept,
                   VoiceListing listing)
      : address_(std::move(address)), first_(std::move(first)), kept_(std::move(kept)), listing_(std::move(listing)) {}
  ~SpeechDispatcher() override {
    if (first_) first_->abandon();
  }
  SpeechDispatcher(const SpeechDispatcher&) = delete;
  SpeechDispatcher& operator=(const SpeechDispatcher&) = delete;

  SpeechFeatures features() const override {
    SpeechFeatures features;
    // The service takes rate, pitch and volume settings, cancels speech and
    // selects voices. It cannot tell which synthesis voice is current, and
    // speaking state and utterance events would need its event notifications,
    // which this binding does not subscribe to.
    features.pitch = true;
    features.rate = true;
    features.stop = true;
    features.voice = true;
    features.volume = true;
    return features;
  }

  // Until this process's own listing has answered, the list kept by an
  // earlier one answers at once (the first such call starts the listing,
  // which connects once the first connection has). Otherwise the listing
  // started with the synthesiser, waited for no longer than the first
  // connection's time limit and then kListingWait. After a failure, or a listing that outlasted the wait,
  // calls fail at once for kReconnectPause, as requests do, unless that
  // listing has finished meanwhile; then a new listing starts.
  SpeechResult<std::vector<Voice>> voices() override {
    if (catalogue_) return *catalogue_;
    const auto now = std::chrono::steady_clock::now();
    const bool finished = listing_.valid() && listing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (kept_.voices && !finished) {
      if (!listing_.valid())
        listing_ = start_voice_listing(address_, kReconnectTimeout, kept_, first_, /*needed=*/false);
      if (listing_.valid()) return *kept_.voices;
    }
    if (listing_failure_ && now < listing_retry_after_ && !finished) return std::unexpected(*listing_failure_);
    if (!listing_.valid()) listing_ = start_voice_listing(address_, kReconnectTimeout, kept_, first_, /*needed=*/true);
    if (!listing_.valid()) {
      return listing_failed(now, speech_service_error("the voice listing could not be started"));
    }
    if (first_) {
      // The listing waits for the first connection, which this call needs now.
      first_->go();
      first_->wait_for(kConnectTimeout);
    }
    if (listing_.wait_for(kListingWait) != std::future_status::ready) {
      return listing_failed(now, speech_service_error("the voice listing did not finish within " +
                                                      std::to_string(kListingWait.count()) + " seconds"));
    }
    auto listed = listing_.get();
    kept_.voices.reset();
    if (!listed) return listing_failed(now, listed.error());
    listing_failure_.reset();
    catalogue_ = std::move(*listed);
    return *catalogue_;
  }

  SpeechResult<> set_voice(const Voice& voice) override {
    auto parts = split_voice_id(voice.id);
    if (!parts) return std::unexpected(speech_service_error("not a speech-dispatcher voice id: " + voice.id));
    auto selected = request([&](SPDConnection* connection) { return select_voice(connection, *parts); });
    if (selected) selected_ = std::move(*parts);
    return selected;
  }

  // The rate is a setting of the connection: it is sent only when it changes,
  // so at the normal speed nothing is sent at all. It is the selected voice's
  // module's rate for the speed (select the voice first).
  SpeechResult<> set_playback_rate(double playback_rate) override {
    const int rate = ssip_rate_for_speed(selected_ ? std::string_view(selected_->first) : "", playback_rate);
    if (rate == ssip_rate_) return {};
    auto set = request([&](SPDConnection* connection) { return set_rate(connection, rate); });
    if (set) ssip_rate_ = rate;
    return set;
  }

  SpeechResult<> speak(std::string_view text, bool interrupt) override {
    std::string owned(text);
    return request([&](SPDConnection* connection) -> SpeechResult<> {
      // Only this client's own speech is cancelled. Message priority never
      // interrupts itself, so without the cancel a new text waits its turn.
      if (interrupt && spd_cancel(connection) != 0) {
        return std::unexpected(speech_service_error("cancelling the speech in progress failed"));
      }
      if (spd_say(connection, SPD_MESSAGE, owned.c_str()) < 0) {
        return std::unexpected(speech_service_error("the text was refused"));
      }
      return {};
    });
  }

  // Where the selected voice's module honours SSML breaks, one text with
  // breaks; otherwise (or with the service's default voice, whose module is
  // unknown here) the parts as separate utterances.
  SpeechResult<> speak_parts(const std::vector<SpokenPart>& parts, bool interrupt) override {
    if (!selected_ || !honours_breaks(selected_->first)) return Synthesiser::speak_parts(parts, interrupt);
    std::string ssml = ssml_text(parts);
    return request([&](SPDConnection* connection) -> SpeechResult<> {
      if (interrupt && spd_cancel(connection) != 0) {
        return std::unexpected(speech_service_error("cancelling the speech in progress failed"));
      }
      if (spd_set_data_mode(connection, SPD_DATA_SSML) != 0) {
        return std::unexpected(speech_service_error("the SSML mode was refused"));
      }
      const bool said = spd_say(connection, SPD_MESSAGE, ssml.c_str()) >= 0;
      // Plain texts stay plain: the mode is a setting of the connection.
      const bool back = spd_set_data_mode(connection, SPD_DATA_TEXT) == 0;
      if (!said) return std::unexpected(speech_service_error("the text was refused"));
      if (!back) return std::unexpected(speech_service_error("the text mode was refused"));
      return {};
    });
  }

 private:
  using ModuleAndName = std::pair<std::string, std::string>;

  // The modules measured to pause at <break/>: espeak-ng's. flite and
  // festival read the text without the pause.
  static bool honours_breaks(std::string_view module) {
    return module == "espeak-ng" || module == "espeak-ng-mbrola" || module == "espeak";
  }

  static SpeechResult<> select_voice(SPDConnection* connection, const ModuleAndName& voice) {
    if (spd_set_output_module(connection, voice.first.c_str()) != 0) {
      return std::unexpected(speech_service_error("the output module " + debug_quote(voice.first) + " was refused"));
    }
    if (spd_set_synthesis_voice(connection, voice.second.c_str()) != 0) {
      return std::unexpected(speech_service_error("the voice " + debug_quote(voice.second) + " was refused"));
    }
    return {};
  }

  static SpeechResult<> set_rate(SPDConnection* connection, int rate) {
    if (spd_set_voice_rate(connection, rate) != 0) {
      return std::unexpected(speech_service_error("the rate " + std::to_string(rate) + " was refused"));
    }
    return {};
  }

  // Runs one exchange with the service. A failure drops the connection: a
  // service that restarted, or a reply that came after its time limit, leaves
  // it dead or out of step. When the connection had been in use before, the
  // exchange is tried once more on a new one, so that a restarted service
  // costs the learner nothing.
  template <typename Exchange>
  SpeechResult<> request(Exchange exchange) {
    BrokenPipeGuard guard;
    bool was_open = connection_ || first_;
    auto connection = this->connection();
    if (!connection) return std::unexpected(connection.error());
    auto result = exchange(*connection);
    if (result) return result;
    connection_.reset();
    if (!was_open) return result;
    connection = this->connection();
    if (!connection) return result;
    result = exchange(*connection);
    if (!result) connection_.reset();
    return result;
  }

  // The open connection; the first one, waited for when it is still being
  // made (a call that needs it starts it at once); or a new one with the
  // voice and the rate chosen before chosen again on it.
  SpeechResult<SPDConnection*> connection() {
    if (!connection_) {
      auto now = std::chrono::steady_clock::now();
      if (reconnect_failure_ && now < retry_after_) return std::unexpected(*reconnect_failure_);
      auto reopened = first_ ? take_first_connection() : open_connection(address_, "main", kReconnectTimeout);
      if (!reopened) {
        reconnect_failure_ = reopened.error();
        retry_after_ = now + kReconnectPause;
        return std::unexpected(reopened.error());
      }
      reconnect_failure_.reset();
      connection_ = std::move(*reopened);
      // A voice the service no longer has leaves its default voice.
      if (selected_) (void)select_voice(connection_.get(), *selected_);
      if (ssip_rate_ != 0) (void)set_rate(connection_.get(), ssip_rate_);
    }
    return connection_.get();
  }

  SpeechResult<connection_handle> take_first_connection() {
    auto opened = std::exchange(first_, nullptr)->take(kConnectTimeout);
    if (!opened) return opened;
    return with_reply_limit(std::move(*opened));
  }

  std::unexpected<SpeechError> listing_failed(std::chrono::steady_clock::time_point now, SpeechError error) {
    listing_failure_ = error;
    listing_retry_after_ = now + kReconnectPause;
    return std::unexpected(std::move(error));
  }

  ServiceAddress address_;
  std::shared_ptr<ConnectionAttempt> first_;  // until the first connection is taken
  connection_handle connection_;
  std::optional<SpeechError> reconnect_failure_;
  std::chrono::steady_clock::time_point retry_after_;
  std::optional<ModuleAndName> selected_;
  int ssip_rate_ = 0;  // the service's normal rate until another is set
  KeptVoices kept_;
  VoiceListing listing_;
  std::optional<SpeechError> listing_failure_;
  std::chrono::steady_clock::time_point listing_retry_after_;
  std::optional<std::vector<Voice>> catalogue_;
};

}  // namespace

SpeechResult<std::vector<Voice>> list_speech_dispatcher_voices(std::chrono::seconds connect_limit) {
  auto address = resolve_service_address();
  if (!address) return std::unexpected(address.error());
  return list_voices_at(*address, connect_limit);
}

namespace {

SpeechResult<std::vector<Voice>> list_voices_at(const ServiceAddress& address, std::chrono::seconds connect_limit) {
  BrokenPipeGuard guard;
  auto connection = open_connection(address, "voices", connect_limit);
  if (!connection) return std::unexpected(connection.error());
  module_list_handle modules(spd_list_modules(connection->get()));
  if (!modules) return std::unexpected(speech_service_error("the output modules could not be listed"));
  std::vector<Voice> voices;
  for (char** module = modules.get(); *module; ++module) {
    if (spd_set_output_module(connection->get(), *module) != 0) continue;
    // The listing is requested on the socket directly: libspeechd's parse of
    // a reply this long (espeak-ng sends over 13,000 lines) takes twice as
    // long as the service takes to send it. Nothing else is in flight on
    // this connection, so the next libspeechd call starts on a clean stream.
    int socket = connection->get()->socket;
    if (auto sent = send_ssip_request(socket, "LIST SYNTHESIS_VOICES"); !sent) return std::unexpected(sent.error());
    auto reply = read_ssip_reply(socket, kMaxVoiceListBytes);
    if (!reply) return std::unexpected(reply.error());
    if (reply->code / 100 != 2) continue;  // this module lists no voices
    for (const std::string& line : reply->lines) {
      auto voice = parse_listed_voice(line);
      if (!voice) continue;
      // Variants ("English (America)+Annie"...) multiply every language by
      // about a hundred; the base voice of each language is what is offered.
      if (!voice->variant.empty() && voice->variant != "none") continue;
      voices.push_back(Voice{std::string(*module) + "/" + voice->name, voice->name, std::nullopt, voice->language});
    }
  }
  return voices;
}

}  // namespace

SpeechResult<std::unique_ptr<Synthesiser>> connect_speech_dispatcher(
    std::optional<std::filesystem::path> kept_voices_file, std::chrono::milliseconds connect_after) {
  auto address = resolve_service_address();
  if (!address) return std::unexpected(address.error());
  if (auto reachable = check_service_reachable(**address); !reachable) return std::unexpected(reachable.error());
  // Connecting may start the service, which costs a second or more of work;
  // it waits for connect_after or for a call that needs it.
  auto first = ConnectionAttempt::begin(*address, "main", std::chrono::steady_clock::now() + connect_after);
  KeptVoices kept{kept_voices_file, nullptr};
  if (kept_voices_file) {
    if (auto voices = read_kept_voices(*kept_voices_file)) {
      kept.voices = std::make_shared<const std::vector<Voice>>(std::move(*voices));
    }
  }
  // Listing takes a while (espeak-ng alone reports over 13,000 entries, and
  // the service spends about a second of work on them). Without a kept list
  // the first screen's diagnose needs it, so it starts now and with it the
  // first connection: the service's start then overlaps the page's instead
  // of following it. With one, it waits for the first call. Its own
  // connection comes after the first one, when the service runs, so it needs
  // no more time than a reconnection.
  VoiceListing listing =
      kept.voices ? VoiceListing() : start_voice_listing(*address, kReconnectTimeout, kept, first, /*needed=*/true);
  return std::make_unique<SpeechDispatcher>(std::move(*address), std::move(first), std::move(kept), std::move(listing));
}

}  // namespace quillora
