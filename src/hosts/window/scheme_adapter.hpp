// Serves the embedded interface to the web view from quillora://localhost/.
#pragma once

#include <webkit2/webkit2.h>

namespace quillora::gtk {

// Registers the scheme on the context (as secure and CORS-enabled, so module
// scripts load); requests are answered from the asset table, anything else
// with a 404 response.
void register_app_scheme(WebKitWebContext* context);

}  // namespace quillora::gtk
