// The window's URL scheme rules: which URIs are the application's own (the
// navigation policy and the bridge's page check rely on it) and what they serve.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hosts/window/app_uri.hpp"

namespace quillora::gtk {
namespace {

TEST(AppUri, PathOfOurOriginOnly) {
  struct Case {
    const char* uri;
    // No value means that the URI is not ours. That differs from "/", which stands for our origin
    // with an empty path.
    std::optional<std::string> path;
  };
  // The path ends at the first ? or #, whichever comes first: "/config#x?y" gives "/config", and
  // the encoded slashes in the dictation query never become part of the path. The host must match
  // as a whole, so a longer name, a port or a user part before another host is refused.
  const Case cases[] = {
      {"quillora://localhost/", "/"},
      {"quillora://localhost", "/"},
      {"quillora://localhost?x=1", "/"},
      {"quillora://localhost/stats", "/stats"},
      {"quillora://localhost/assets/index-B2ePgwpC.js", "/assets/index-B2ePgwpC.js"},
      {"quillora://localhost/dictation?path=%2Fhome%2Fa.quillora.yaml#top", "/dictation"},
      {"quillora://localhost/config#x?y", "/config"},
      // Look-alikes of our origin.
      {"quillora://localhost.example.com/", std::nullopt},
      {"quillora://localhost:8080/", std::nullopt},
      {"quillora://localhost@example.com/", std::nullopt},
      {"quillora://other/", std::nullopt},
      {"quillora:/localhost/", std::nullopt},
      {"xquillora://localhost/", std::nullopt},
      // Other schemes.
      {"https://localhost/", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"about:blank", std::nullopt},
      {"data:text/html,<p>x</p>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_uri_path(c.uri), c.path) << c.uri;
    // Both functions must agree on every URI, since one decides whether a page is ours and the
    // other which path it has.
    EXPECT_EQ(is_app_uri(c.uri), c.path.has_value()) << c.uri;
  }
}

TEST(AppUri, StartUriIsOurs) { EXPECT_EQ(app_uri_path(kAppStartUri), "/"); }

TEST(AppUri, ServesIndexForRootAndPageRoutes) {
  // Page routes such as /stats are resolved inside the page, so they get the same document as the
  // root. The asset's path is therefore /index.html and not the path asked for.
  for (const char* uri :
       {"quillora://localhost/", "quillora://localhost/stats", "quillora://localhost/dictation?p=1"}) {
    auto asset = serve_app_uri(uri);
    ASSERT_TRUE(asset.has_value()) << uri;
    EXPECT_EQ(asset->path, "/index.html") << uri;
    EXPECT_EQ(asset->content_type, "text/html") << uri;
    EXPECT_NE(asset->body.find("<html"), std::string::npos) << uri;
  }
}

TEST(AppUri, ServesNothingForOtherOrigins) {
  // One URI has the wrong scheme and the other the wrong host. Either is enough to get nothing,
  // although the path names a file that our origin serves.
  EXPECT_FALSE(serve_app_uri("https://localhost/index.html").has_value());
  EXPECT_FALSE(serve_app_uri("quillora://example.com/index.html").has_value());
}

}  // namespace
}  // namespace quillora::gtk
