#include "bridge_script.h"

#include <nlohmann/json.hpp>

namespace platform {

std::string bridgeScript(std::string_view key) {
  // The key lives only in this closure; the page's own scripts never see it
  // unless they read this script's text.
  std::string script = R"JS((() => {
  "use strict";
  const key = KEY;
  const channel = window.webkit.messageHandlers[CHANNEL];
  const bareText = (error) => Promise.reject(error instanceof Error ? error.message : error);
  const payloadOf = (args) => {
    if (args instanceof ArrayBuffer) return { bytes: Array.from(new Uint8Array(args)) };
    if (ArrayBuffer.isView(args))
      return { bytes: Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)) };
    return { json: args === undefined ? null : args };
  };
  const invoke = (cmd, args = {}) => {
    try {
      return channel.postMessage(JSON.stringify({ key, cmd: String(cmd), payload: payloadOf(args) }))
        .catch(bareText);
    } catch (error) {
      return bareText(error);
    }
  };
  Object.defineProperty(window, "__HOST__", {
    value: { core: Object.freeze({ invoke }) },
    writable: false,
    configurable: false,
  });
})();
)JS";
  auto replace = [&](std::string_view placeholder, const std::string& value) {
    script.replace(script.find(placeholder), placeholder.size(), value);
  };
  replace("KEY", nlohmann::json(std::string(key)).dump());
  replace("CHANNEL", nlohmann::json(std::string(kBridgeChannel)).dump());
  return script;
}

std::optional<BridgeMessage> parseBridgeMessage(std::string_view json) {
  nlohmann::json message = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::nullopt;
  auto key = message.find("key");
  auto command = message.find("cmd");
  auto payload = message.find("payload");
  if (key == message.end() || !key->is_string() || command == message.end() || !command->is_string() ||
      payload == message.end() || !payload->is_object() || payload->size() != 1)
    return std::nullopt;

  BridgeMessage parsed{key->get<std::string>(), command->get<std::string>(), nlohmann::json()};
  if (auto value = payload->find("json"); value != payload->end()) {
    parsed.payload = *value;
  } else if (auto bytes = payload->find("bytes"); bytes != payload->end() && bytes->is_array()) {
    std::vector<std::uint8_t> data;
    data.reserve(bytes->size());
    for (const auto& byte : *bytes) {
      if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) return std::nullopt;
      data.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
    }
    parsed.payload = std::move(data);
  } else {
    return std::nullopt;
  }
  return parsed;
}

bool keysMatch(std::string_view expected, std::string_view given) {
  if (expected.size() != given.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return difference == 0;
}

}  // namespace platform
