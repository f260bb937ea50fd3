#include "platform/bridge_message.h"

#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
namespace {

using Json = nlohmann::json;

/// Builds the message's tree through nlohmann's public SAX interface, and
/// stops the parse at the first object or array that would pass the depth
/// limit: the parser never holds more than the limit allows, and nothing deeper
/// is ever built, copied or destroyed. A key given twice keeps its last value,
/// as Json::parse does.
class DepthLimitedBuilder final : public Json::json_sax_t {
 public:
  explicit DepthLimitedBuilder(Json& root) : root_(root) {}

  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t&) override { return false; }  // only binary formats have it

  bool start_object(std::size_t) override { return open(Json::value_t::object); }
  bool key(string_t& name) override {
    member_ = &(*open_.back())[std::move(name)];
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::value_t::array); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const Json::exception&) override { return false; }

 private:
  /// Puts `value` where the parser is: the root, the end of the open array, or
  /// the member whose key came last. Returns where it went.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *member_ = std::move(value);
    return member_;
  }
  bool add(Json value) {
    place(std::move(value));
    return true;
  }
  bool open(Json::value_t kind) {
    if (open_.size() == kMaxBridgeMessageDepth) return false;
    open_.push_back(place(Json(kind)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;  // the objects and arrays not yet closed, outermost first
  Json* member_ = nullptr;   // the member of the innermost open object whose value comes next
};

std::optional<Json> parseLimited(std::string_view text) {
  if (text.size() > kMaxBridgeMessageBytes) return std::nullopt;
  // nlohmann's lexer takes a NUL byte for the end of the input, so a message
  // followed by one and anything at all would be read; no JSON text holds one.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Json result;
  DepthLimitedBuilder builder(result);
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true)) return std::nullopt;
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
