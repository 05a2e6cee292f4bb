// The page side of the devhost's bridge: the transport the injected script
// uses and where the script goes in an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace quillora::devhost {

// (command, args, key) -> Promise<{ok, body}>: POST /__bridge/<command> with
// the key header and the argument object as the JSON body.
extern const std::string_view kFetchTransport;

// Inserts <script>script</script> as the first script of the page's head (after
// the head's other elements such as the charset declaration, before any script).
std::string inject_script(std::string_view html, std::string_view script);

}  // namespace quillora::devhost
