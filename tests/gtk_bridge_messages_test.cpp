// The window's side of the bridge protocol: reading the page's messages, the
// checks before a call is dispatched, and replies that stay data.
#include <gtest/gtest.h>

#include <string>

#include "commands/bridge.hpp"
#include "hosts/window/bridge_messages.hpp"
#include "support/fake_app_handle.hpp"

namespace quillora::gtk {
namespace {

TEST(BridgeMessage, ReadsCommandArgsAndKey) {
  auto message = parse_bridge_message(R"({"command":"save_config","args":{"req":{"voice_id":null}},"key":"ab"})");
  ASSERT_TRUE(message.has_value()) << message.error();
  EXPECT_EQ(message->command, "save_config");
  // The null inside req must survive as null; it is not the same as a missing voice_id.
  EXPECT_EQ(message->args, Json::parse(R"({"req":{"voice_id":null}})"));
  EXPECT_EQ(message->key, "ab");
}

TEST(BridgeMessage, AbsentOrNullArgsAreAnEmptyObject) {
  for (const char* text : {R"({"command":"c","key":"k"})", R"({"command":"c","key":"k","args":null})"}) {
    auto message = parse_bridge_message(text);
    ASSERT_TRUE(message.has_value()) << text;
    EXPECT_EQ(message->args, Json::object()) << text;
  }
}

TEST(BridgeMessage, MalformedMessagesAreRefused) {
  // The cases cover text that is not JSON, JSON that is no object, a command or key that is
  // missing or no string, and extra text after a complete object.
  for (const char* text : {"", "not json", "[]", "\"load_config\"", R"({"key":"k"})", R"({"command":1,"key":"k"})",
                           R"({"command":"c"})", R"({"command":"c","key":7})", R"({"command":"c","key":"k"} x)"}) {
    EXPECT_FALSE(parse_bridge_message(text).has_value()) << text;
  }
}

class BridgeCallCheck : public ::testing::Test {
 protected:
  // The app and the dispatcher are declared before the bridge because its initialiser uses both,
  // and members are initialised in the order of declaration.
  quillora::testing::FakeAppHandle app{std::nullopt};
  // The command table is empty: the check looks at the page and the key, and a command that exists
  // nowhere can still pass it.
  Dispatcher dispatcher{{}};
  Bridge bridge{dispatcher, app, nullptr};

  BridgeMessage message_with_key(std::string key) { return {"load_config", Json::object(), std::move(key)}; }
};

TEST_F(BridgeCallCheck, OurPageWithTheKeyMayCall) {
  EXPECT_EQ(refuse_bridge_call(message_with_key(bridge.key()), "quillora://localhost/config", bridge), std::nullopt);
}

TEST_F(BridgeCallCheck, OtherPagesAndWrongKeysAreRefused) {
  struct Case {
    const char* page;
    std::string key;
  };
  std::string key = bridge.key();
  std::string flipped = key;
  // The last character is swapped for one that is sure to differ: '0' becomes '1' and anything
  // else becomes '0'. The length stays the same, so only the content can give the wrong key away.
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  // The first three cases pair the right key with a foreign page. The others pair our page with a
  // key that is empty, altered, one character short or one too long, so each half of the check is
  // tried alone.
  const Case cases[] = {
      {"https://example.com/", key},
      {"about:blank", key},
      {"", key},
      {"quillora://localhost/", ""},
      {"quillora://localhost/", flipped},
      {"quillora://localhost/", key.substr(1)},
      {"quillora://localhost/", key + "0"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(refuse_bridge_call(message_with_key(c.key), c.page, bridge), std::nullopt) << c.page << " " << c.key;
  }
}

// The page reads a reply with JSON.parse twice (envelope, then body); both
// must give back exactly the value, whatever text it holds.
TEST(BridgeReply, EnvelopeCarriesTheValueAsJsonText) {
  // The values include both kinds of failure, an object and a bare string, and a text with markup,
  // quotes, a backslash and a line separator that must come through unchanged.
  const Outcome outcomes[] = {
      Json(nullptr),
      Json::object(),
      Json::parse(R"({"config":{"library_root_path":"/home/a/quillora","voice_id":null}})"),
      Json("</script><script>alert(1)</script>\u2028\"'\\ 日本語"),
      std::unexpected(Json("Command nope not found")),
      std::unexpected(Json::parse(R"({"name":"Generic","message":"done"})")),
  };
  for (const auto& outcome : outcomes) {
    Json envelope = Json::parse(reply_envelope(outcome));
    ASSERT_TRUE(envelope.is_object());
    EXPECT_EQ(envelope["ok"], outcome.has_value());
    ASSERT_TRUE(envelope["body"].is_string());
    // The body is JSON text held in a JSON string, so it takes a second parse to get the value or
    // the error back.
    EXPECT_EQ(Json::parse(envelope["body"].get<std::string>()), outcome ? *outcome : outcome.error());
  }
}

TEST(BridgeReply, TextThatIsNotUtf8StillGivesAReply) {
  // The bytes FF and FE cannot occur in UTF-8. A serialiser that throws on them would leave the
  // page's call without any reply.
  std::string broken = "/home/a/\xff\xfe";
  Json envelope;
  ASSERT_NO_THROW(envelope = Json::parse(reply_envelope(Json(broken))));
  EXPECT_EQ(envelope["ok"], true);
  // Only the type is checked, because the broken bytes cannot come back as they were.
  EXPECT_TRUE(Json::parse(envelope["body"].get<std::string>()).is_string());
}

TEST(BridgeReply, RefusalIsARejectionWithTheReason) {
  // The reason is plain text here and must come out as a JSON string, so that the page reads a
  // refusal just like any failed command.
  Json envelope = Json::parse(refusal_envelope("bridge call refused: wrong bridge key"));
  EXPECT_EQ(envelope["ok"], false);
  EXPECT_EQ(Json::parse(envelope["body"].get<std::string>()), Json("bridge call refused: wrong bridge key"));
}

}  // namespace
}  // namespace quillora::gtk
