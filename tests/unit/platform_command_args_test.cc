/*
 * Checks how one named text argument is taken out of a command's payload, and the exact wording of
 * the error when that fails. decodeStringArg returns a variant with either the string or an
 * ArgError. Three failures are told apart: the key is missing, the payload is bytes, or the value
 * under the key is not a string. The helpers flatten the result into one text, so that a table of
 * payloads can be compared with fixed messages.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/command_args.h"

namespace platform {
namespace {

using nlohmann::json;

constexpr const char* kMissing =
    "invalid args `url` for command `open_external_link`: command open_external_link missing required key url";
constexpr const char* kBytes =
    "invalid args `url` for command `open_external_link`: command open_external_link expected a value for key url "
    "but the IPC call used a bytes payload";
// Only the start of the message; the kind of value and `, expected a string` follow it.
constexpr const char* kInvalidType = "invalid args `url` for command `open_external_link`: invalid type: ";

// The prefix on a decoded string keeps a payload that was wrongly accepted from passing for an
// expected error, and shows in the failure output what was decoded.
std::string errorOf(const std::variant<std::string, ArgError>& decoded) {
  if (const auto* error = std::get_if<ArgError>(&decoded)) return error->message;
  return "decoded: " + std::get<std::string>(decoded);
}

std::string decodeUrl(const Payload& payload) { return errorOf(decodeStringArg(payload, "open_external_link", "url")); }

// Decoding does not judge the content: an empty text, an option or a shell command comes back as
// it was. The explicit length of 10 keeps the text with the NUL whole, which would otherwise end
// after three characters.
TEST(CommandArgs, ReturnsTheStringUnchanged) {
  const std::string texts[] = {
      "https://example.com/a?b=c#d", "", " padded ", "/etc/passwd", "; rm -rf /", "-h", "\"quoted\"", "රු 5,000",
      std::string("nul\0inside", 10)};
  for (const auto& text : texts) {
    auto decoded = decodeStringArg(json{{"url", text}}, "open_external_link", "url");
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << errorOf(decoded);
    EXPECT_EQ(text, std::get<std::string>(decoded));
  }
}

// The other values are a number and a null, so their types must not matter either.
TEST(CommandArgs, IgnoresOtherKeys) {
  auto decoded = decodeStringArg(json{{"target", 1}, {"url", "x"}, {"other", nullptr}}, "open_external_link", "url");
  ASSERT_TRUE(std::holds_alternative<std::string>(decoded));
  EXPECT_EQ("x", std::get<std::string>(decoded));
}

// Keys must match exactly. Different case, a space at either end, a shorter key and a longer one
// all count as missing.
TEST(CommandArgs, ReportsAMissingKey) {
  const json payloads[] = {
      json::object(),     json{{"URL", "x"}}, json{{"url ", "x"}}, json{{" url", "x"}},
      json{{"Url", "x"}}, json{{"ur", "x"}},  json{{"urls", "x"}},
  };
  for (const auto& payload : payloads) EXPECT_EQ(kMissing, decodeUrl(payload)) << payload.dump();
}

// These get the missing-key message rather than the invalid-type one, even where the text `url` is
// itself the value or an array element.
TEST(CommandArgs, TreatsArgumentsThatAreNoObjectAsMissingTheKey) {
  const json payloads[] = {json(nullptr), json(true),           json(5),      json(1.5),
                           json("url"),   json::array({"url"}), json::array()};
  for (const auto& payload : payloads) EXPECT_EQ(kMissing, decodeUrl(payload)) << payload.dump();
}

// An empty byte vector is still a bytes payload, and the bytes of `{}` are not parsed as JSON.
TEST(CommandArgs, ReportsABytesPayload) {
  const std::vector<std::uint8_t> payloads[] = {{}, {'{', '}'}, {0x00, 0xFF}};
  for (const auto& bytes : payloads) EXPECT_EQ(kBytes, decodeUrl(bytes));
}

TEST(CommandArgs, NamesTheKindOfAValueThatIsNoString) {
  struct Case {
    json value;
    // A std::string, because `kInvalidType + c.kind` could not join two character pointers.
    std::string kind;
  };
  // Numbers and booleans are quoted with their value, the other kinds only named. A floating point
  // number keeps its mark, so 2.0 does not read as `2`. The two largest integers in size come from
  // parsed text, one fitting only an unsigned and the other only a signed 64-bit type. A binary
  // value inside the object is an ordinary wrong type, unlike a payload made of bytes.
  const Case cases[] = {
      {json(nullptr), "null"},
      {json(true), "boolean `true`"},
      {json(false), "boolean `false`"},
      {json(5), "integer `5`"},
      {json(0), "integer `0`"},
      {json(-3), "integer `-3`"},
      {json::parse("18446744073709551615"), "integer `18446744073709551615`"},
      {json::parse("-9223372036854775808"), "integer `-9223372036854775808`"},
      {json(1.5), "floating point `1.5`"},
      {json::parse("2.0"), "floating point `2.0`"},
      {json::parse("-0.0"), "floating point `-0.0`"},
      {json::parse("1e300"), "floating point `1e+300`"},
      {json::parse("0.1"), "floating point `0.1`"},
      {json::array(), "sequence"},
      {json::array({"https://example.com"}), "sequence"},
      {json::object(), "map"},
      {json{{"href", "https://example.com"}}, "map"},
      {json::binary({1, 2, 3}), "byte array"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kInvalidType + c.kind + ", expected a string", decodeUrl(json{{"url", c.value}})) << c.value.dump();
  }
}

// Uses other names in each of the three messages, so that none can have `url` or
// `open_external_link` built in. The `:` and `|` of a command name are inserted as they are.
TEST(CommandArgs, SubstitutesTheCommandAndKey) {
  EXPECT_EQ(
      "invalid args `path` for command `plugin:opener|open_path`: command plugin:opener|open_path missing "
      "required key path",
      errorOf(decodeStringArg(json::object(), "plugin:opener|open_path", "path")));
  EXPECT_EQ(
      "invalid args `k` for command `c`: command c expected a value for key k but the IPC call used a bytes "
      "payload",
      errorOf(decodeStringArg(std::vector<std::uint8_t>{}, "c", "k")));
  EXPECT_EQ("invalid args `k` for command `c`: invalid type: integer `7`, expected a string",
            errorOf(decodeStringArg(json{{"k", 7}}, "c", "k")));
}

}  // namespace
}  // namespace platform
