#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

/// The arguments of a page command as they arrive from the page: a JSON value
/// (normally an object whose keys name the arguments), or raw bytes when the
/// page sent a binary body. A command that wants named arguments can only
/// decode them from the JSON form; bytes carry no keys.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

/// Why an argument could not be decoded; `message` is the whole text the page's
/// call is rejected with.
struct ArgError {
  std::string message;
};

/// Reads the string argument `key` of command `command` from `payload`.
/// The key is matched byte for byte ("URL" and "url " are not "url"). Every
/// error text begins "invalid args `KEY` for command `CMD`: " and goes on with:
///  - "command CMD missing required key KEY" when the key is absent or the JSON
///    is not an object;
///  - "command CMD expected a value for key KEY but the IPC call used a bytes
///    payload" for a bytes payload;
///  - "invalid type: KIND, expected a string" for a value of another kind, KIND
///    being "null", "boolean `true`", "integer `5`", "floating point `1.5`"
///    (shortest round-trip digits, ".0" added to whole numbers), "sequence",
///    "map" or "byte array".
/// The string itself is returned unchanged: no trimming, no validation.
std::variant<std::string, ArgError> decodeStringArg(const Payload& payload, std::string_view command,
                                                    std::string_view key);

/// The KIND wording above for a JSON value that is not a string.
std::string describeJsonKind(const nlohmann::json& value);

}  // namespace platform
