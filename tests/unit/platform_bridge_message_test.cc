/*
 * Checks how the text that a page sends over the bridge becomes a key, a command name and a
 * payload, and which texts yield no message at all. The payload is a variant holding either a JSON
 * value or a byte vector, chosen by the member found inside `payload`. Two helpers build messages
 * right at and just past the depth and size limits. The last dispatch test sends such texts
 * through answerBridgeMessage, where they must get the same refusal as a wrong key without any
 * handler being run.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/bridge_message.h"
#include "platform/stack_thread.h"

namespace {

using platform::BridgeMessage;
using platform::parseBridgeMessage;

// std::get throws when the variant holds the other alternative, so a payload read in the wrong
// form fails here even before its content is compared.
TEST(BridgeMessage, ReadsJsonAndBytesPayloads) {
  auto json = parseBridgeMessage(R"({"key":"k","cmd":"open_external_link","payload":{"json":{"url":"x"}}})");
  ASSERT_TRUE(json);
  EXPECT_EQ("k", json->key);
  EXPECT_EQ("open_external_link", json->command);
  EXPECT_EQ((nlohmann::json{{"url", "x"}}), std::get<nlohmann::json>(json->payload));

  auto bytes = parseBridgeMessage(R"({"key":"k","cmd":"c","payload":{"bytes":[0,1,255]}})");
  ASSERT_TRUE(bytes);
  EXPECT_EQ((std::vector<std::uint8_t>{0, 1, 255}), std::get<std::vector<std::uint8_t>>(bytes->payload));
}

// The library's own parse of the same text is the reference. The list includes both ends of the
// 64-bit integer range, escapes with a NUL and a surrogate pair, and repeated keys, where the last
// one wins: `{"a": 1, "a": {"b": 2}}` must give `{"a": {"b": 2}}`, and the reverse order must give
// the number.
TEST(BridgeMessage, BuildsTheArgumentsAsTheJsonLibraryReadsThem) {
  for (const char* args : {
           R"(null)",
           R"(true)",
           R"(false)",
           R"(0)",
           R"(-9223372036854775808)",
           R"(18446744073709551615)",
           R"(-0.0)",
           R"(2.5e-3)",
           R"("")",
           R"("\u0000 \ud83d\ude00 \"quoted\" රු")",
           R"({})",
           R"([])",
           R"([[], {}, [[1, 2], {"a": [3]}], "x", null])",
           R"({"url": "x", "nested": {"list": [1, {"deep": [true, false]}], "empty": {}}, "last": 7})",
           R"({"a": 1, "a": {"b": 2}})",
           R"({"a": {"b": 2}, "a": 1})",
           R"([{"a": [{"b": [{"c": []}]}]}, 0])",
       }) {
    auto message = parseBridgeMessage(std::string(R"({"key":"k","cmd":"c","payload":{"json":)") + args + "}}");
    ASSERT_TRUE(message) << args;
    EXPECT_EQ(nlohmann::json::parse(args), std::get<nlohmann::json>(message->payload)) << args;
  }
}

// A message needs a text key, a command and a payload with exactly one of `json` and `bytes`: none
// is refused, and so are both together. Bytes must be whole numbers from 0 to 255, so 256, -1 and
// 1.5 each spoil the message.
TEST(BridgeMessage, RefusesAnythingElse) {
  for (const char* text : {
           "",
           "null",
           "[]",
           "\"text\"",
           "{",
           R"({"cmd":"c","payload":{"json":{}}})",
           R"({"key":1,"cmd":"c","payload":{"json":{}}})",
           R"({"key":"k","payload":{"json":{}}})",
           R"({"key":"k","cmd":"c"})",
           R"({"key":"k","cmd":"c","payload":{}})",
           R"({"key":"k","cmd":"c","payload":{"json":1,"bytes":[]}})",
           R"({"key":"k","cmd":"c","payload":{"bytes":[256]}})",
           R"({"key":"k","cmd":"c","payload":{"bytes":[-1]}})",
           R"({"key":"k","cmd":"c","payload":{"bytes":[1.5]}})",
           R"({"key":"k","cmd":"c","payload":{"bytes":"ab"}})",
       })
    EXPECT_FALSE(parseBridgeMessage(text)) << text;
  // The JSON library alone would stop at the NUL byte and read the message before it.
  using namespace std::string_view_literals;
  // The sv suffix keeps the literal's full length. Passed as a plain C string it would end at the
  // NUL, leaving a valid message that would be accepted.
  EXPECT_FALSE(parseBridgeMessage(R"({"key":"k","cmd":"c","payload":{"json":{}}})" "\0[[["sv));
}

/// A message whose arguments are `depth` arrays one inside the other; the
/// message's own object and its payload add two levels.
std::string nestedMessage(std::size_t depth) {
  // A depth of 3 gives `[[[]]]` and five levels in all.
  return R"({"key":"k","cmd":"c","payload":{"json":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
}

/// A message of exactly `size` bytes, its arguments a string that fills it.
std::string messageOfSize(std::size_t size) {
  // `size` must be at least the length of head and tail together, 43 bytes, or the unsigned
  // subtraction wraps round. A size of 100 leaves room for 57 filling characters.
  const std::string head = R"({"key":"k","cmd":"c","payload":{"json":")", tail = R"("}})";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(BridgeMessage, ReadsUpToItsLimitsAndNothingBeyond) {
  using platform::kMaxBridgeMessageBytes;
  using platform::kMaxBridgeMessageDepth;
  // With the two outer levels added this reaches the depth limit exactly, which is still accepted;
  // the next line goes one level over.
  EXPECT_TRUE(parseBridgeMessage(nestedMessage(kMaxBridgeMessageDepth - 2)));
  EXPECT_FALSE(parseBridgeMessage(nestedMessage(kMaxBridgeMessageDepth - 1)));
  EXPECT_TRUE(parseBridgeMessage(messageOfSize(kMaxBridgeMessageBytes)));
  EXPECT_FALSE(parseBridgeMessage(messageOfSize(kMaxBridgeMessageBytes + 1)));
}

TEST(BridgeMessage, StopsADeepNestingWithoutRecursion) {
  // Far deeper than any stack could recurse through, on a small stack.
  std::string deep(4 * 1024 * 1024, '[');
  // Starts out holding a message, so the check below passes only if the function really ran on the
  // other thread and cleared it.
  std::optional<platform::BridgeMessage> parsed = platform::BridgeMessage{};
  // `parsed` is captured by reference and read straight afterwards, so this call must not return
  // before the function has finished.
  platform::runOnThreadWithStack(
      64 * 1024, [&] { parsed = parseBridgeMessage(R"({"key":"k","cmd":"c","payload":{"json":)" + deep); });
  EXPECT_FALSE(parsed);
  std::string objects;
  // The same with objects, on the test's own thread. Neither text is ever closed, so a refusal is
  // due anyway; what counts is that the call returns instead of overflowing the stack.
  for (int i = 0; i < 100000; ++i) objects += R"({"a":)";
  EXPECT_FALSE(parseBridgeMessage(objects));
}

TEST(BridgeMessage, AMessageBeyondTheLimitsIsRefusedLikeOneWithoutTheKey) {
  platform::PermissionTables tables;
  int handled = 0;
  // The comma expression counts the call first and then returns false, so even a handler that
  // declines would be noticed.
  platform::DispatchTargets targets{tables, nullptr, [&](platform::PageCommand&) { return ++handled, false; }};
  for (const std::string& text :
       {nestedMessage(platform::kMaxBridgeMessageDepth), messageOfSize(platform::kMaxBridgeMessageBytes + 1),
        std::string(R"({"key":"x","cmd":"c","payload":{"json":{}}})"), std::string()}) {
    std::optional<platform::ReplyValue> reply;
    platform::answerBridgeMessage(text, "k", "main", targets,
                                  platform::Reply([&](platform::ReplyValue value) { reply = std::move(value); }));
    // The reply has to arrive before answerBridgeMessage returns, since nothing here waits for it.
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::string(platform::kBridgeRefusal), std::get<platform::ReplyError>(*reply).message);
  }
  EXPECT_EQ(0, handled);
}

// The near misses differ in the case of the last character, in length by one, and in being empty,
// so neither a shared prefix nor a matching length is enough.
TEST(BridgeMessage, KeysMatchOnlyTheSameBytes) {
  EXPECT_TRUE(platform::keysMatch("abcdefghijklmnopqrst", "abcdefghijklmnopqrst"));
  EXPECT_FALSE(platform::keysMatch("abcdefghijklmnopqrst", "abcdefghijklmnopqrsT"));
  EXPECT_FALSE(platform::keysMatch("abcdefghijklmnopqrst", "abcdefghijklmnopqrs"));
  EXPECT_FALSE(platform::keysMatch("abcdefghijklmnopqrst", ""));
}

}  // namespace
