// Connects the page's command bridge to the web view: the page script
// injected at document start into the main frame posts each call to the
// application's own scheme (POST quillora://localhost/__bridge), and the
// scheme's answer resolves the page's promise. Nothing on the window's side
// runs a script engine: a script message handler would start one in this
// process (some 7 MiB of memory) only to read and write strings.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/app_handle.hpp"
#include "commands/bridge.hpp"
#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

class SchemeReply;

class BridgeAdapter {
 public:
  // Installs the script on the web view's content manager. Calls wait until
  // open() (after the start-up hook has run).
  BridgeAdapter(WebKitWebView* view, const Bridge& bridge, Window& window);
  ~BridgeAdapter();

  BridgeAdapter(const BridgeAdapter&) = delete;
  BridgeAdapter& operator=(const BridgeAdapter&) = delete;

  // Starts delivering calls, those that arrived before first.
  void open();

  // Takes a request of the scheme's bridge path: the adapter of the web view
  // that sent it answers it, now or once the command has run; a request from
  // a view without one is refused.
  static void receive(WebKitURISchemeRequest* request);

 private:
  struct PendingCall {
    std::string text;
    std::unique_ptr<SchemeReply> reply;
  };

  void deliver(std::string text, std::unique_ptr<SchemeReply> reply);

  object_ptr<WebKitWebView> view_;
  object_ptr<WebKitUserContentManager> manager_;
  const Bridge& bridge_;
  Window& window_;
  bool open_ = false;
  std::vector<PendingCall> pending_;
};

}  // namespace quillora::gtk
