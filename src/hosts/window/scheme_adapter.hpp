// Serves the embedded interface to the web view from quillora://localhost/.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quillora::gtk {

// Answers a request of the scheme with the body, its content type and the status.
void finish_scheme_request(WebKitURISchemeRequest* request, std::string body, const std::string& content_type,
                           int status);

// Registers the scheme on the context (as secure and CORS-enabled, so module
// scripts load); requests are answered from the asset table, the page's
// calls (POST to the bridge path) by the bridge, anything else with a 404 response.
void register_app_scheme(WebKitWebContext* context);

}  // namespace quillora::gtk
