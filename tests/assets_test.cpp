// Resolving request paths against a table of brotli-compressed files.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/common/assets.hpp"

namespace quillora {
namespace {

// Checks how resolve_asset turns a request path into a file, its content type and its text, first
// against small tables built in memory and then against the embedded one. Each text is
// brotli-compressed, held by an AssetTable beside its path, and handed over as a span of entries.
// Because a text repeats its own path, a fallback to another entry shows in the body as well as in
// the path.
std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                  reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  EXPECT_TRUE(ok);
  // BrotliEncoderCompress reads size as the room available and writes back the bytes used, so this
  // cuts off the unused tail of the buffer.
  out.resize(size);
  return out;
}

// A hand-made asset table: the file's text is its own path, so a body tells which entry answered.
class AssetTable {
 public:
  explicit AssetTable(std::vector<std::string> paths) : paths_(std::move(paths)) {
    // Sorting comes before the compressing, so that index i means the same file in paths_, data_
    // and entries_.
    std::sort(paths_.begin(), paths_.end());
    for (const auto& path : paths_) data_.push_back(compress("contents of " + path));
    for (std::size_t i = 0; i < paths_.size(); ++i) entries_.push_back({paths_[i], data_[i]});
  }
  std::span<const EmbeddedAsset> entries() const { return entries_; }
  void corrupt(std::string_view path) {
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      if (paths_[i] == path) data_[i] = {0xff, 0xff, 0xff, 0xff};
      // The new bytes differ from the old in length, so the entry is built again from them;
      // untouched files get an equal entry.
      entries_[i] = {paths_[i], data_[i]};
    }
  }

 private:
  std::vector<std::string> paths_;
  std::vector<std::vector<std::uint8_t>> data_;
  std::vector<EmbeddedAsset> entries_;
};

TEST(AssetResolver, FallbacksAndContentTypes) {
  AssetTable table({"/index.html", "/about.html", "/docs/index.html", "/assets/index-B2ePgwpC.js", "/favicon.svg",
                    "/assets/RobotoMono.ttf", "/assets/index.css", "/data.bin"});
  // Request, entry that should answer, and its type. "/about?tab=2#top" loses its query and
  // fragment, has no entry "/about", and is answered by "/about.html". "/assets/missing.js"
  // matches nothing and gets the index page, typed as HTML and not as a script.
  struct Case {
    std::string request;
    std::string entry;
    std::string content_type;
  } cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/stats", "/index.html", "text/html"},
      {"/dictation?path=%2Fx.zip", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/about?tab=2#top", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/assets/index-B2ePgwpC.js", "/assets/index-B2ePgwpC.js", "text/javascript"},
      {"/assets/index-B2ePgwpC.js?v=1", "/assets/index-B2ePgwpC.js", "text/javascript"},
      {"/favicon.svg", "/favicon.svg", "image/svg+xml"},
      {"/assets/RobotoMono.ttf", "/assets/RobotoMono.ttf", "font/ttf"},
      {"/assets/index.css", "/assets/index.css", "text/css"},
      {"/data.bin", "/data.bin", "application/octet-stream"},
      {"/assets/missing.js", "/index.html", "text/html"},
      {"/INDEX.HTML", "/index.html", "text/html"},
      {"assets/index.css", "/assets/index.css", "text/css"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto response = resolve_asset(c.request, table.entries());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->path, c.entry);
    EXPECT_EQ(response->content_type, c.content_type);
    EXPECT_EQ(response->body, "contents of " + c.entry);
  }
}

TEST(AssetResolver, NothingWithoutIndexOrWithBrokenData) {
  AssetTable no_index({"/assets/app.js"});
  // A file's own entry needs no index page; the fallback for unknown paths does, as the next two
  // requests show.
  EXPECT_TRUE(resolve_asset("/assets/app.js", no_index.entries()));
  EXPECT_FALSE(resolve_asset("/", no_index.entries()));
  EXPECT_FALSE(resolve_asset("/stats", no_index.entries()));

  AssetTable broken({"/index.html", "/assets/app.js"});
  broken.corrupt("/assets/app.js");
  // A file that is listed but cannot be decompressed gives no response, and is not replaced by the
  // index page, which still resolves below.
  EXPECT_FALSE(resolve_asset("/assets/app.js", broken.entries()));
  EXPECT_TRUE(resolve_asset("/", broken.entries()));
}

TEST(AssetResolver, EmbeddedInterfaceHasItsPageAndScript) {
  auto page = resolve_asset("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->path, "/index.html");
  EXPECT_NE(page->body.find("id=\"root\""), std::string::npos);
  bool has_script = false;
  for (const auto& asset : embedded_assets()) {
    if (content_type_for(asset.path) == "text/javascript") has_script = resolve_asset(asset.path).has_value();
  }
  EXPECT_TRUE(has_script);
}

}  // namespace
}  // namespace quillora
