/*
 * Decodes one named string out of a page command's payload, checking in turn that it is JSON, that
 * it is an object with the key, and that the value is a string. The first check that fails settles
 * the error text, which starts with the shared prefix.
 */
#include "platform/command_args.h"

#include <charconv>

namespace platform {
namespace {

std::string floatingText(double value) {
  char digits[32];
  // The shortest form of a double fits in 32 characters. 3.0 comes out as "3" and gets ".0" below,
  // while "1e+30", "inf" and "nan" contain an 'e' or 'n' and stay as they are.
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  if (error != std::errc{}) return "?";
  std::string text(digits, end);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string prefix(std::string_view command, std::string_view key) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ");
  return text;
}

}  // namespace

std::string describeJsonKind(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    // Kept apart from the signed case so that values above the int64 maximum print correctly.
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + floatingText(value.get<double>()) + "`";
    case Type::string:
      return "string";
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  return "discarded value";
}

std::variant<std::string, ArgError> decodeStringArg(const Payload& payload, std::string_view command,
                                                    std::string_view key) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(payload)) {
    std::string text = prefix(command, key);
    text.append("command ").append(command).append(" expected a value for key ").append(key);
    text += " but the IPC call used a bytes payload";
    return ArgError{std::move(text)};
  }
  const nlohmann::json& args = std::get<nlohmann::json>(payload);
  auto found = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || found == args.end()) {
    std::string text = prefix(command, key);
    text.append("command ").append(command).append(" missing required key ").append(key);
    return ArgError{std::move(text)};
  }
  // A key holding null counts as present, so {"url": null} ends here with "invalid type: null" and
  // not as a missing key.
  if (!found->is_string()) {
    return ArgError{prefix(command, key) + "invalid type: " + describeJsonKind(*found) + ", expected a string"};
  }
  return found->get<std::string>();
}

}  // namespace platform
