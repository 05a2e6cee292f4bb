// The interface files embedded at build time, brotli-compressed and keyed by
// URL path, and how a request path is resolved against them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillora {

struct EmbeddedAsset {
  std::string_view path;                     // absolute, e.g. "/index.html"
  std::span<const std::uint8_t> compressed;  // brotli
};

// Sorted by path (byte order).
std::span<const EmbeddedAsset> embedded_assets();

struct AssetResponse {
  std::string path;  // the table entry that answered
  std::string content_type;
  std::string body;  // decompressed bytes
};

// Looks the path up with the page fallbacks ("" and "/" -> index.html; then
// +".html", +"/index.html", then index.html) and decompresses the entry.
// Nothing when not even index.html is present or decompression fails.
std::optional<AssetResponse> resolve_asset(std::string_view request_path);
std::optional<AssetResponse> resolve_asset(std::string_view request_path, std::span<const EmbeddedAsset> table);

std::string content_type_for(std::string_view path);

}  // namespace quillora
