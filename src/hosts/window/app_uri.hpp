// The application's private URL scheme, quillora://localhost/<path>: which
// URIs belong to it and what each one serves. Pure: no GTK or WebKit here,
// the scheme adapter and the navigation policy call it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/assets.hpp"

namespace quillora::gtk {

inline constexpr std::string_view kAppScheme = "quillora";
inline constexpr std::string_view kAppOrigin = "quillora://localhost";
// What the window shows first: the asset table's index.html at the root route.
inline constexpr std::string_view kAppStartUri = "quillora://localhost/";

// The path of a URI of our origin, without query or fragment ("/" for an
// empty path); nothing for any other URI, including other hosts, ports and
// user information.
inline std::optional<std::string> app_uri_path(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return std::nullopt;
  std::string_view rest = uri.substr(kAppOrigin.size());
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
  std::string_view path = rest.substr(0, rest.find_first_of("?#"));
  if (path.empty()) return std::string("/");
  return std::string(path);
}

inline bool is_app_uri(std::string_view uri) { return app_uri_path(uri).has_value(); }

// The asset that answers a request for the URI (with the page fallbacks), or
// nothing when the URI is not ours or no asset answers.
inline std::optional<AssetResponse> serve_app_uri(std::string_view uri) {
  auto path = app_uri_path(uri);
  if (!path) return std::nullopt;
  return resolve_asset(*path);
}

}  // namespace quillora::gtk
