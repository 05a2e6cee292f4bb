#include "hosts/window/bridge_adapter.hpp"

#include <mutex>
#include <thread>
#include <utility>

#include "hosts/window/bridge_messages.hpp"
#include "hosts/window/main_loop.hpp"

namespace quillora::gtk {

// Both are boxed types with their own reference counts, not GObjects.
using script_reply_ptr = handle<WebKitScriptMessageReply*, webkit_script_message_reply_unref>;
using user_script_ptr = handle<WebKitUserScript*, webkit_user_script_unref>;

// The page's pending promise for one message. Used on the main loop only.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}

  void send(const std::string& text) {
    auto value = adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_.get(), value.get());
  }

 private:
  script_reply_ptr reply_;
  object_ptr<JSCContext> context_;
};

namespace {

// Answers one call exactly once. A sync command answers on the main loop
// before the dispatcher returns; an async one answers from a runtime worker,
// and the answer is posted to the main loop, where the WebKit objects are
// used and released.
class ReplySlot {
 public:
  explicit ReplySlot(std::unique_ptr<ScriptReply> reply)
      : reply_(std::move(reply)), main_thread_(std::this_thread::get_id()) {}

  ~ReplySlot() {
    if (reply_ && std::this_thread::get_id() != main_thread_) {
      std::shared_ptr<ScriptReply> orphan(std::move(reply_));
      post_to_main_loop([orphan]() {});
    }
  }

  void deliver(const Outcome& outcome) {
    std::unique_ptr<ScriptReply> reply;
    {
      std::lock_guard lock(mutex_);
      reply = std::move(reply_);
    }
    if (!reply) return;
    std::string text = reply_envelope(outcome);
    if (std::this_thread::get_id() == main_thread_) {
      reply->send(text);
      return;
    }
    std::shared_ptr<ScriptReply> shared(std::move(reply));
    post_to_main_loop([shared, text = std::move(text)]() { shared->send(text); });
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<ScriptReply> reply_;
  std::thread::id main_thread_;
};

Reply reply_function(std::unique_ptr<ScriptReply> reply) {
  auto slot = std::make_shared<ReplySlot>(std::move(reply));
  return [slot](Outcome outcome) { slot->deliver(outcome); };
}

user_script_ptr page_script(const Bridge& bridge) {
  std::string source = bridge_script(bridge.key(), bridge_transport());
  return user_script_ptr(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
}

std::string detailed_signal() { return "script-message-with-reply-received::" + std::string(kBridgeHandlerName); }

}  // namespace

BridgeAdapter::BridgeAdapter(WebKitWebView* view, const Bridge& bridge, Window& window)
    : view_(retain(view)),
      manager_(retain(webkit_web_view_get_user_content_manager(view))),
      bridge_(bridge),
      window_(window) {
  auto script = page_script(bridge_);
  webkit_user_content_manager_add_script(manager_.get(), script.get());
  std::string name(kBridgeHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager_.get(), name.c_str(), nullptr);
  message_signal_ = signal_connection(manager_.get(), detailed_signal().c_str(), G_CALLBACK(on_message), this);
}

BridgeAdapter::~BridgeAdapter() {
  message_signal_.disconnect();
  std::string name(kBridgeHandlerName);
  webkit_user_content_manager_unregister_script_message_handler(manager_.get(), name.c_str());
  webkit_user_content_manager_remove_all_scripts(manager_.get());
}

void BridgeAdapter::open() {
  open_ = true;
  auto pending = std::move(pending_);
  for (auto& call : pending) deliver(std::move(call.text), std::move(call.reply));
}

gboolean BridgeAdapter::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  auto& adapter = *static_cast<BridgeAdapter*>(self);
  auto pending_reply = std::make_unique<ScriptReply>(reply, jsc_value_get_context(value));
  // The transport posts JSON text; anything else is not a call of ours.
  std::string text = jsc_value_is_string(value) ? take_string(jsc_value_to_string(value)) : std::string();
  if (!adapter.open_) {
    adapter.pending_.push_back({std::move(text), std::move(pending_reply)});
  } else {
    adapter.deliver(std::move(text), std::move(pending_reply));
  }
  return TRUE;
}

void BridgeAdapter::deliver(std::string text, std::unique_ptr<ScriptReply> reply) {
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
