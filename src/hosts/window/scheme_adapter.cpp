/*
 * Answers the web view's requests for the application's own scheme from memory. Each request
 * arrives at on_request, which passes the bridge path to BridgeAdapter and looks any other address
 * up with serve_app_uri. Assets and the 404 reply both go out through finish_scheme_request, which
 * wraps the body in a stream for WebKit to read. register_app_scheme ties on_request to a context
 * and has to run before a page of the scheme is loaded there.
 */
#include "hosts/window/scheme_adapter.hpp"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <utility>

#include "hosts/window/app_uri.hpp"
#include "hosts/window/bridge_adapter.hpp"
#include "hosts/window/bridge_messages.hpp"
#include "hosts/window/gobject.hpp"

namespace quillora::gtk {

namespace {

void delete_string(gpointer data) { delete static_cast<std::string*>(data); }

// Bytes that own the string they point into, without copying it.
bytes_ptr bytes_of(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const std::string* raw = owned.get();
  // The arguments may be evaluated in any order, so raw is taken first: reading through owned here
  // could come after release() has emptied it. The string sits on the heap so that its data stays
  // put, even a short text stored inside the object itself, until the last reference to the bytes
  // goes and delete_string runs.
  return bytes_ptr(g_bytes_new_with_free_func(raw->data(), raw->size(), delete_string, owned.release()));
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, std::string body, const std::string& content_type,
                           int status) {
  bytes_ptr bytes = bytes_of(std::move(body));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  // The length comes from the bytes, since body was moved from above. The stream keeps its own
  // reference to them, so they outlive this function.
  auto response =
      adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

namespace {

void on_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (app_uri_path(uri ? uri : "") == kBridgePath) {
    // The bridge takes over answering the request, so nothing may finish it here as well.
    BridgeAdapter::receive(request);
    return;
  }
  auto asset = serve_app_uri(uri ? uri : "");
  if (!asset) {
    finish_scheme_request(request, "not found", "text/plain", 404);
    return;
  }
  finish_scheme_request(request, std::move(asset->body), asset->content_type, 200);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context) {
  const std::string scheme(kAppScheme);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, nullptr, nullptr);
}

}  // namespace quillora::gtk
