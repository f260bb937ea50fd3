#include "platform/bridge_message.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
namespace {

using Json = nlohmann::json;

/// nlohmann's own DOM builder, stopped at the first object or array that would
/// pass the depth limit: the parser never holds more than the limit allows,
/// and nothing deeper is ever built, copied or destroyed.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit DepthLimitedBuilder(Json& result) : json_sax_dom_parser(result, /*allow_exceptions=*/false) {}

  bool start_object(std::size_t elements) { return enter() && json_sax_dom_parser::start_object(elements); }
  bool start_array(std::size_t elements) { return enter() && json_sax_dom_parser::start_array(elements); }
  bool end_object() { return leave() && json_sax_dom_parser::end_object(); }
  bool end_array() { return leave() && json_sax_dom_parser::end_array(); }

 private:
  bool enter() { return ++depth_ <= kMaxBridgeMessageDepth; }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

std::optional<Json> parseLimited(std::string_view text) {
  if (text.size() > kMaxBridgeMessageBytes) return std::nullopt;
  // nlohmann's lexer takes a NUL byte for the end of the input, so a message
  // followed by one and anything at all would be read; no JSON text holds one.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Json result;
  DepthLimitedBuilder builder(result);
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true) || builder.is_errored())
    return std::nullopt;
  return result;
}

std::optional<std::vector<std::uint8_t>> bytesOf(const Json& list) {
  if (!list.is_array()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(list.size());
  for (const Json& byte : list) {
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
  }
  return bytes;
}

}  // namespace

std::optional<BridgeMessage> parseBridgeMessage(std::string_view json) {
  std::optional<Json> message = parseLimited(json);
  if (!message || !message->is_object()) return std::nullopt;
  auto key = message->find("key");
  auto command = message->find("cmd");
  auto payload = message->find("payload");
  if (key == message->end() || !key->is_string() || command == message->end() || !command->is_string() ||
      payload == message->end() || !payload->is_object() || payload->size() != 1)
    return std::nullopt;

  BridgeMessage parsed{std::move(key->get_ref<std::string&>()), std::move(command->get_ref<std::string&>()), Json()};
  if (auto value = payload->find("json"); value != payload->end()) {
    parsed.payload = std::move(*value);
  } else if (auto bytes = payload->find("bytes"); bytes != payload->end()) {
    auto data = bytesOf(*bytes);
    if (!data) return std::nullopt;
    parsed.payload = std::move(*data);
  } else {
    return std::nullopt;
  }
  return parsed;
}

bool keysMatch(std::string_view expected, std::string_view given) {
  if (expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return difference == 0;
}

void answerBridgeMessage(std::string_view text, std::string_view key, const std::string& label,
                         const DispatchTargets& targets, Reply reply) {
  std::optional<BridgeMessage> message = parseBridgeMessage(text);
  if (!message || !keysMatch(key, message->key)) {
    reply.reject(std::string(kBridgeRefusal));
    return;
  }
  dispatchPageCommand(
      targets, PageCommand{std::move(message->command), std::move(message->payload), label, label, std::move(reply)});
}

}  // namespace platform
