// Connects the page's command bridge to the web view: the page script
// injected at document start into the main frame, and the script message
// handler whose replies resolve the page's promises.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/app_handle.hpp"
#include "commands/bridge.hpp"
#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

class ScriptReply;

class BridgeAdapter {
 public:
  // Installs the script and the handler on the web view's content manager.
  // Calls wait until open() (after the start-up hook has run).
  BridgeAdapter(WebKitWebView* view, const Bridge& bridge, Window& window);
  ~BridgeAdapter();

  BridgeAdapter(const BridgeAdapter&) = delete;
  BridgeAdapter& operator=(const BridgeAdapter&) = delete;

  // Starts delivering calls, those that arrived before first.
  void open();

 private:
  struct PendingCall {
    std::string text;
    std::unique_ptr<ScriptReply> reply;
  };

  static gboolean on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void deliver(std::string text, std::unique_ptr<ScriptReply> reply);

  object_ptr<WebKitWebView> view_;
  object_ptr<WebKitUserContentManager> manager_;
  const Bridge& bridge_;
  Window& window_;
  bool open_ = false;
  std::vector<PendingCall> pending_;
  signal_connection message_signal_;
};

}  // namespace quillora::gtk
