/*
 * Turns a request path into the decompressed bytes and content type of an embedded file.
 * resolve_asset cuts off the query, then tries the path and its page fallbacks against the table
 * by binary search, which works only while the table stays sorted by path in byte order. The first
 * match is decompressed whole and its type is derived from the entry's own path, not from the
 * request. Nothing is cached, so each request decompresses again.
 */
#include "hosts/common/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace quillora {

namespace {

const EmbeddedAsset* find(std::span<const EmbeddedAsset> table, std::string_view path) {
  auto it = std::lower_bound(table.begin(), table.end(), path,
                             [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
  // lower_bound gives the first entry not below the path, so a missing path lands on its successor
  // or on the end; only the equality test tells a hit from a neighbour.
  if (it == table.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  std::uint8_t buffer[65536];
  for (;;) {
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    // The decoder advances next_in and available_in itself, so the next round resumes where this
    // one stopped. The whole input is offered at once, which is why a request for more input can
    // only mean truncated data.
    auto rc = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    if (rc == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // error, or input ended early
  }
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::string content_type_for(std::string_view path) {
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "html" || ext == "htm") return "text/html";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "css") return "text/css";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "json") return "application/json";
  if (ext == "png") return "image/png";
  if (ext == "ico") return "image/x-icon";
  if (ext == "ttf") return "font/ttf";
  if (ext == "otf") return "font/otf";
  if (ext == "woff") return "font/woff";
  if (ext == "woff2") return "font/woff2";
  if (ext == "txt") return "text/plain";
  return "application/octet-stream";
}

std::optional<AssetResponse> resolve_asset(std::string_view request_path, std::span<const EmbeddedAsset> table) {
  // The query string and fragment never name a file.
  std::string path(request_path.substr(0, request_path.find_first_of("?#")));
  if (path.empty() || path == "/") path = "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');

  const EmbeddedAsset* entry = find(table, path);
  if (!entry) entry = find(table, path + ".html");
  // One trailing slash is dropped first, so "/docs/" is looked up as "/docs/index.html" and not
  // "/docs//index.html".
  if (!entry) entry = find(table, (ends_with(path, "/") ? path.substr(0, path.size() - 1) : path) + "/index.html");
  if (!entry) entry = find(table, "/index.html");
  if (!entry) return std::nullopt;

  auto body = decompress(entry->compressed);
  if (!body) return std::nullopt;
  return AssetResponse{std::string(entry->path), content_type_for(entry->path), std::move(*body)};
}

std::optional<AssetResponse> resolve_asset(std::string_view request_path) {
  return resolve_asset(request_path, embedded_assets());
}

}  // namespace quillora
