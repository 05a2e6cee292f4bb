#include "hosts/window/bridge_adapter.hpp"

#include <mutex>
#include <thread>
#include <utility>

#include "hosts/window/bridge_messages.hpp"
#include "hosts/window/main_loop.hpp"
#include "hosts/window/scheme_adapter.hpp"

namespace quillora::gtk {

// The boxed user script type has its own reference count, not a GObject's.
using user_script_ptr = handle<WebKitUserScript*, webkit_user_script_unref>;

// The page's pending request for one call. Used on the main loop only.
class SchemeReply {
 public:
  explicit SchemeReply(WebKitURISchemeRequest* request) : request_(retain(request)) {}

  void send(std::string text) { finish_scheme_request(request_.get(), std::move(text), "application/json", 200); }

 private:
  object_ptr<WebKitURISchemeRequest> request_;
};

namespace {

// The view's adapter, found from a scheme request's view.
constexpr const char* kAdapterKey = "quillora-bridge-adapter";

// Answers one call exactly once. A sync command answers on the main loop
// before the dispatcher returns; an async one answers from a runtime worker,
// and the answer is posted to the main loop, where the WebKit objects are
// used and released.
class ReplySlot {
 public:
  explicit ReplySlot(std::unique_ptr<SchemeReply> reply)
      : reply_(std::move(reply)), main_thread_(std::this_thread::get_id()) {}

  ~ReplySlot() {
    if (reply_ && std::this_thread::get_id() != main_thread_) {
      std::shared_ptr<SchemeReply> orphan(std::move(reply_));
      post_to_main_loop([orphan]() {});
    }
  }

  void deliver(const Outcome& outcome) {
    std::unique_ptr<SchemeReply> reply;
    {
      std::lock_guard lock(mutex_);
      reply = std::move(reply_);
    }
    if (!reply) return;
    std::string text = reply_envelope(outcome);
    if (std::this_thread::get_id() == main_thread_) {
      reply->send(std::move(text));
      return;
    }
    std::shared_ptr<SchemeReply> shared(std::move(reply));
    post_to_main_loop([shared, text = std::move(text)]() mutable { shared->send(std::move(text)); });
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<SchemeReply> reply_;
  std::thread::id main_thread_;
};

Reply reply_function(std::unique_ptr<SchemeReply> reply) {
  auto slot = std::make_shared<ReplySlot>(std::move(reply));
  return [slot](Outcome outcome) { slot->deliver(outcome); };
}

user_script_ptr page_script(const Bridge& bridge) {
  std::string source = bridge_script(bridge.key(), bridge_transport());
  return user_script_ptr(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
}

// The posted text. The body of a page's fetch is held in memory: reading it does not wait.
std::string request_body(WebKitURISchemeRequest* request) {
  auto body = adopt(webkit_uri_scheme_request_get_http_body(request));
  std::string text;
  if (!body) return text;
  char buffer[16384];
  gssize read = 0;
  while ((read = g_input_stream_read(body.get(), buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    text.append(buffer, static_cast<std::size_t>(read));
  }
  return text;
}

}  // namespace

BridgeAdapter::BridgeAdapter(WebKitWebView* view, const Bridge& bridge, Window& window)
    : view_(retain(view)),
      manager_(retain(webkit_web_view_get_user_content_manager(view))),
      bridge_(bridge),
      window_(window) {
  auto script = page_script(bridge_);
  webkit_user_content_manager_add_script(manager_.get(), script.get());
  g_object_set_data(G_OBJECT(view_.get()), kAdapterKey, this);
}

BridgeAdapter::~BridgeAdapter() {
  g_object_set_data(G_OBJECT(view_.get()), kAdapterKey, nullptr);
  webkit_user_content_manager_remove_all_scripts(manager_.get());
}

void BridgeAdapter::open() {
  open_ = true;
  auto pending = std::move(pending_);
  for (auto& call : pending) deliver(std::move(call.text), std::move(call.reply));
}

void BridgeAdapter::receive(WebKitURISchemeRequest* request) {
  auto reply = std::make_unique<SchemeReply>(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* adapter = view ? static_cast<BridgeAdapter*>(g_object_get_data(G_OBJECT(view), kAdapterKey)) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!adapter || !method || std::string_view(method) != "POST") {
    reply->send(refusal_envelope("bridge call refused: not a call of the application's page"));
    return;
  }
  std::string text = request_body(request);
  if (!adapter->open_) {
    adapter->pending_.push_back({std::move(text), std::move(reply)});
  } else {
    adapter->deliver(std::move(text), std::move(reply));
  }
}

void BridgeAdapter::deliver(std::string text, std::unique_ptr<SchemeReply> reply) {
  auto message = parse_bridge_message(text);
  if (!message) {
    reply->send(refusal_envelope("bridge call refused: " + message.error()));
    return;
  }
  const char* page_uri = webkit_web_view_get_uri(view_.get());
  if (auto refusal = refuse_bridge_call(*message, page_uri ? page_uri : "", bridge_)) {
    reply->send(refusal_envelope(*refusal));
    return;
  }
  bridge_.call(std::move(message->command), std::move(message->args), &window_, reply_function(std::move(reply)));
}

}  // namespace quillora::gtk
